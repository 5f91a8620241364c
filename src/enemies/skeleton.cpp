/*
 * Places a guard between its two marks once, then lets each physics step steer it until it is dead
 * and raise it while it ascends.
 */
#include "enemies/skeleton.h"

#include "enemies/enemy.h"
#include "platform/object.h"

namespace rw {

void Skeleton::OnFirstRun() {
    TakeParts();
    if (enemy) {
        lambda = enemy->StartLambda;
        Level = enemy->Level;
    }
    GameObject& o = gameObject();
    PlaceBetween(target, targetRight, targetLeft, lambda);
    if (target) {
        const Vec3 t = target->position();
        o.SetPosition({t.x, o.position().y, t.z});
    }
    FaceAgainstFollower();
    // Detached first, so the local scale set next is its world scale.
    o.SetParent(nullptr);
    o.SetLocalScale(GetScale());
    ShowLevel();
}

void Skeleton::PhysicsStep() {
    if (!dead) SteerHorizontally(horizontalSpeed);
    if (ascending) Ascend();
}

}  // namespace rw
