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
    // Look at the camera, then turn round: the canvas's forward points away from it.
    o.LookAt(cam->position(), axis::up);
    o.SetRotation(AngleAxisDegrees(180, o.up()) * o.rotation());
}

}  // namespace rw
