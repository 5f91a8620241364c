#pragma once
// The skeleton: stands guard at its fraction between two marks across the path,
// facing down the path, and is held there by its steering.
#include "enemies/enemy_body.h"

namespace rw {

class Skeleton : public EnemyBody {
public:
    Ref<GameObject> targetRight;
    Ref<GameObject> targetLeft;
    float lambda = 0.5f;  // 1 at targetRight, 0 at targetLeft
    float horizontalSpeed = 5;

    const char* KindName() const override { return "skeleton"; }

    void OnFirstRun() override;
    void PhysicsStep() override;
};

}  // namespace rw
