#include "enemies/enemy_canvas.h"

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

void EnemyCanvas::OnFirstRun() {
    if (Camera* cam = Camera::Main(scene())) lookAt = &cam->gameObject();
}

void EnemyCanvas::Tick() {
    GameObject* cam = lookAt.get();
    if (!cam) return;
    GameObject& o = gameObject();
    // Looking at the camera and then turning round about the up axis, in one: the
    // canvas's forward points straight away from the camera, its up as near the
    // world's as can be.
    o.SetRotation(LookRotation(o.position() - cam->position(), axis::up));
}

}  // namespace rw
