#pragma once
// The path rig inside each level: a path follower and the points the character
// and the camera chase. Holds references only.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class PathFollower;

class FollowerForPlayer : public Component {
public:
    static constexpr const char* FOLLOWER_FOR_PLAYER_TAG = "FollowerForPlayer";

    Ref<PathFollower> follower;
    Ref<GameObject> target;
    Ref<GameObject> left;
    Ref<GameObject> right;
    Ref<GameObject> cameraTarget;
    Ref<GameObject> cameraLeft;
    Ref<GameObject> cameraRight;
    Ref<GameObject> cameraLeftBackwards;
    Ref<GameObject> cameraRightBackwards;
};

}  // namespace rw
