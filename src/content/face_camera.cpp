/*
 * Queues one turn per late tick and spends it at the next draw; while no main camera is found,
 * none is queued and the object stays as turned.
 */
#include "content/face_camera.h"

#include "platform/camera.h"
#include "platform/object.h"

namespace rw::content {

void FaceCamera::LateTick() {
    // Finding the camera walks every component: once.
    if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = Camera::Main(scene());
    if (Camera* cam = camera_.get()) {
        facing_ = cam->gameObject().rotation();
        turnPending_ = true;
    }
}

void FaceCamera::BeforeDraw() {
    if (!turnPending_) return;
    turnPending_ = false;
    gameObject().SetRotation(facing_);
}

}  // namespace rw::content
