#include "enemies/enemy_canvas.h"

#include "platform/animator/animator.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

void EnemyCanvas::OnFirstRun() {
    if (Camera* cam = Camera::Main(scene())) lookAt = &cam->gameObject();
    if (GameObject* body = gameObject().parent())
        if (Animator* a = body->GetComponent<Animator>()) shownWith = a;
}

void EnemyCanvas::Tick() {
    GameObject* cam = lookAt.get();
    if (!cam) return;
    if (const Animator* a = shownWith.get(); a && !a->enabled()) return;
    cameraAt_ = cam->position();
    turnPending_ = true;
}

void EnemyCanvas::BeforeDraw() {
    if (!turnPending_) return;
    turnPending_ = false;
    GameObject& o = gameObject();
    // Looking at the camera and then turning round about the up axis, in one: the
    // canvas's forward points straight away from the camera, its up as near the
    // world's as can be.
    o.SetRotation(LookRotation(o.position() - cameraAt_, axis::up));
}

}  // namespace rw
