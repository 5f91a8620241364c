#pragma once
#include "platform/template.h"

namespace rw::content {

// The spell-casting character with its controller, body, animator and water label.
TemplateRef MakeCharacterTemplate();

}  // namespace rw::content
