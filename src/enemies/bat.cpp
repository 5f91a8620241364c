#include "enemies/bat.h"

#include "enemies/enemy.h"
#include "platform/object.h"
#include "platform/time.h"

namespace rw {

void Bat::OnFirstRun() {
    TakeParts();
    // Its size comes from the level the template gave it, before the record's replaces it.
    gameObject().SetLocalScale(GetScale());
    if (enemy) Level = enemy->Level;
    ShowLevel();
    if (enemy) timer = enemy->StartLambda;
}

void Bat::Tick() {
    timer += time().deltaTime * lambdaChangeSpeed;
    float e;
    if (timer >= 1) {
        timer = 0;
        directionRight = !directionRight;
        e = 0;
    } else {
        e = EaseSweep(timer);
    }
    easedTimer = e;
    lambda = directionRight ? e : 1 - e;
    PlaceBetween(target, targetRight, targetLeft, lambda);
}

void Bat::PhysicsStep() {
    if (!dead)
        SteerHorizontally(horizontalSpeed);
    else if (ascending)
        Ascend();
}

}  // namespace rw
