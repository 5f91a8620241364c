#include "content/face_camera.h"

#include "platform/camera.h"
#include "platform/object.h"

namespace rw::content {

void FaceCamera::LateTick() {
    // Runs after the camera controller (made first in the scene), so the label
    // matches this frame's view.
    if (Camera* cam = Camera::Main(scene())) gameObject().SetRotation(cam->gameObject().rotation());
}

}  // namespace rw::content
