#pragma once
// The dragon: hovers over a foundation placed across the path and sweeps up and down
// between two marks above it, steering straight at its target in all three
// dimensions. Defeated, it glides to a mark of its own before it rises.
#include "enemies/enemy_body.h"

namespace rw {

class Dragon : public EnemyBody {
public:
    Ref<GameObject> borderLeft;
    Ref<GameObject> borderRight;
    Ref<GameObject> foundation;
    Ref<GameObject> targetTop;
    Ref<GameObject> targetBottom;
    Ref<GameObject> targetDead;
    float sigma = 0;  // 1 at targetTop, 0 at targetBottom
    float sigmaChangeSpeed = 0.5f;  // sweeps per second
    float verticalSpeed = 5;

    const char* KindName() const override { return "dragon"; }
    bool DirectionUp() const { return directionUp; }
    float Timer() const { return timer; }

    void OnFirstRun() override;
    void Tick() override;
    void PhysicsStep() override;

protected:
    void Die() override;

private:
    bool directionUp = true;
    float easedTimer = 0;
    float timer = 0;
};

}  // namespace rw
