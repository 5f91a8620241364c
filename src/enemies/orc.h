#pragma once
// The orc: runs with its own path follower, set backwards against the character's
// way, and faces where it goes. Its marks travel with the follower and swap sides
// when it turns round, so it mirrors its fraction at every reversal to keep its lane.
// Its steering leaves the height alone; running, it takes its target's height (which
// rides the path) so its feet keep to the path where it climbs or falls.
// Once it has touched the character it stands still for good.
#include "enemies/enemy_body.h"
#include "platform/path/path_follower.h"

namespace rw {

class Orc : public EnemyBody {
public:
    Ref<GameObject> targetRight;
    Ref<GameObject> targetLeft;
    float lambda = 0.5f;  // 1 at targetRight, 0 at targetLeft
    float horizontalSpeed = 5;
    float heightGain = 0;  // per second, towards its target's height (0: left alone)

    const char* KindName() const override { return "orc"; }
    std::string StateName() const override;
    bool IsMoving() const { return isMoving; }

    void OnFirstRun() override;
    void PhysicsStep() override;

protected:
    void TouchedPlayer() override;

private:
    void PlaceTarget();
    Vec3 MarkPosition(const GameObject& mark);  // its target's world position, each step

    bool isMoving = true;
    PathFollower::Direction followerDirection = PathFollower::Direction::Backward;
    KeptWorld above_;  // the matrix of its root's parent, the level
};

}  // namespace rw
