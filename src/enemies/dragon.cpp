/*
 * Runs the dragon on two clocks: Tick moves the target along its eased sweep, and PhysicsStep
 * chases whichever point applies. Die swaps the chase to targetDead, and once FlyUp sets
 * ascending, Ascend takes over.
 */
#include "enemies/dragon.h"

#include "enemies/enemy.h"
#include "platform/animator/animator.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/time.h"

namespace rw {

void Dragon::OnFirstRun() {
    TakeParts();
    // Here the fraction 1 is the left border.
    const float s = enemy ? enemy->StartLambda : 0;
    PlaceBetween(foundation, borderLeft, borderRight, s);
    // GetScale reads Level before the record replaces it: a preset level of 10 gives 1.1 whatever
    // the record says.
    gameObject().SetLocalScale(GetScale());
    if (enemy) Level = enemy->Level;
    ShowLevel();
    if (enemy) timer = enemy->StartLambda;
}

void Dragon::Tick() {
    timer += time().deltaTime * sigmaChangeSpeed;
    float e;
    if (timer >= 1) {
        timer = 0;
        directionUp = !directionUp;
        e = 0;
    } else {
        e = EaseSweep(timer);
    }
    easedTimer = e;
    // No jump at a turn: an upward sweep ends near 1, and the flipped one starts at 1 - 0.
    sigma = directionUp ? e : 1 - e;
    PlaceBetween(target, targetTop, targetBottom, sigma);
}

void Dragon::PhysicsStep() {
    // Returns early because setting a velocity below would override the ascent's forces.
    if (dead && ascending) {
        Ascend();
        return;
    }
    const GameObject* aim = (dead ? targetDead : target).get();
    RigidBody* body = rb.get();
    if (!aim || !body) return;
    const Vec3 d = aim->position() - gameObject().position();
    FaceAgainstFollower();
    body->SetVelocity(d * verticalSpeed);
}

void Dragon::Die() {
    // It does not freeze: it keeps flying, now towards targetDead.
    MarkDead();
    if (animator) animator->SetBool(ANIMATOR_DEAD_KEY, true);
    if (coll) coll->SetEnabled(false);
    if (rb) rb->SetConstraints(Freeze::None);
    StartRoutine(FlyUp());
}

}  // namespace rw
