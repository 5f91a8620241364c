#pragma once
// Turns its object to the main camera's rotation every late frame tick, so that a
// world-space label in the object's x-y plane reads square-on from the camera.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {
class Camera;
}

namespace rw::content {

class FaceCamera : public Component {
public:
    void LateTick() override;

private:
    Ref<Camera> camera_;  // looked up again only when it is gone
};

}  // namespace rw::content
