#include "content/face_camera.h"

#include "platform/camera.h"
#include "platform/object.h"

namespace rw::content {

void FaceCamera::LateTick() {
    // Runs after the camera controller (made first in the scene), so the label
    // matches this frame's view. Finding the camera walks every component: once.
    if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = Camera::Main(scene());
    if (Camera* cam = camera_.get()) gameObject().SetRotation(cam->gameObject().rotation());
}

}  // namespace rw::content
