#pragma once
// Pooled short-lived objects: water missiles and water-collected effects. The pool
// owns them for the life of the scene; they return by deactivation.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/template.h"

namespace rw {

class GameObjectPool : public Component {
public:
    static constexpr const char* GAMEOBJECT_POOL_OBJECT_NAME = "GameObjectPool";
};

}  // namespace rw
