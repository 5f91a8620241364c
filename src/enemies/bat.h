#pragma once
// The bat: sweeps from side to side across the path. Each frame an eased timer moves
// its target between the left and right marks; each physics step it steers there.
#include "enemies/enemy_body.h"

namespace rw {

class Bat : public EnemyBody {
public:
    Ref<GameObject> targetRight;
    Ref<GameObject> targetLeft;
    float lambda = 0.5f;  // 1 at targetRight, 0 at targetLeft
    float lambdaChangeSpeed = 0.5f;  // sweeps per second
    float horizontalSpeed = 5;

    const char* KindName() const override { return "bat"; }
    bool DirectionRight() const { return directionRight; }
    float Timer() const { return timer; }

    void OnFirstRun() override;
    void Tick() override;
    void PhysicsStep() override;

private:
    bool directionRight = true;
    float easedTimer = 0;
    float timer = 0.5f;
};

}  // namespace rw
