#pragma once
#include "content/game_clips.h"
#include "platform/animator/animator.h"
#include "platform/template.h"

namespace rw::content {

// The wizard's poses and transitions for the character's animator parameters.
std::shared_ptr<AnimatorController> MakeWizardAnimatorController();

// The spell-casting character: a wizard in robe and hat with a wand, its controller,
// body, animator, hover and charge effects and sounds, and its water label.
TemplateRef MakeCharacterTemplate(const GameClips& clips);

}  // namespace rw::content
