#pragma once
// Turns its object to the main camera's rotation, so that a world-space label in the
// object's x-y plane reads square-on from the camera.
//
// Only drawing reads the turn: a frame's late tick notes the camera's rotation (after
// the camera controller, made first in the scene, has moved it), and the turn is made
// when the scene is drawn, with nothing run between the two.
#include "platform/drawn_work.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {
class Camera;
}

namespace rw::content {

class FaceCamera : public DrawnWork {
public:
    void LateTick() override;
    void BeforeDraw() override;

private:
    Ref<Camera> camera_;  // looked up again only when it is gone
    Quat facing_ = kIdentity;  // the camera's rotation at the last late tick that turns it
    bool turnPending_ = false;
};

}  // namespace rw::content
