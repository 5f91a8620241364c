#pragma once
// What the four enemy kinds share: the body's parts found at start, the level copied
// from the record on the parent, the size for that level, the contact rule (a missile
// of at least the enemy's level defeats it; touching the character attacks), the
// ascent after a defeat and the timed routines Attack and FlyUp.
//
// A body steers its rigid body towards a target point every physics step; each kind
// places and moves that point its own way.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/path/path_follower.h"
#include "platform/physics/rigid_body.h"

namespace rw {

class Animator;
class Collider;
class Enemy;
class Text;

class EnemyBody : public Component {
public:
    static constexpr const char* ANIMATOR_DEAD_KEY = "Dead";
    static constexpr const char* ANIMATOR_ATTACK_KEY = "Attack";
    static constexpr float JUST_ENOUGHT_TIME_FOR_ANIMATOR_TRANSITION = 0.1f;
    static constexpr const char* ENEMY_TAG = "Enemy";
    static constexpr const char* ENEMY_COLLIDER_TAG = "EnemyCollider";
    static constexpr const char* MISSLE_TAG = "Missle";
    static constexpr const char* PLAYER_TAG = "Player";
    // Seconds a defeated enemy rests before it rises, and rises before it is gone.
    static constexpr float REST_TIME = 2;
    static constexpr float ASCENT_TIME = 5;
    // The ascent: upwards and about the vertical, whatever the mass.
    static constexpr float ASCENT_ACCELERATION = 2;
    static constexpr float ASCENT_ANGULAR_ACCELERATION = 2;

    Ref<PathFollower> follower;
    Ref<GameObject> target;
    Ref<Text> levelText;
    int Level = 0;

    // For probes and tests.
    virtual const char* KindName() const = 0;
    bool IsDead() const { return dead; }
    bool IsAscending() const { return ascending; }
    // "alive", "stopped" (an orc after its attack), "dead" (resting or gliding) or "ascending".
    virtual std::string StateName() const;
    Collider* HarmfulCollider() const { return coll.get(); }
    const Animator* AnimatorComponent() const { return animator.get(); }

    void OnContact(Collider& other) override;

    // Switches `c` on when this body is defeated, once: a component with nothing to do
    // until then sleeps (is switched off) rather than asking every frame.
    void WakeOnDefeat(Component& c);

protected:
    // The body's rigid body, animator and first collider, and the record on the parent.
    void TakeParts();
    // 1 + Level / 100 on each axis.
    Vec3 GetScale() const;
    void ShowLevel();
    // Puts `point` at first × fraction + second × (1 − fraction), in world space; a
    // missing mark (a content error) leaves it where it is.
    static void PlaceBetween(const Ref<GameObject>& point, const Ref<GameObject>& first, const Ref<GameObject>& second,
                             float fraction);
    // Forward against the follower's: the body looks down the path at who comes.
    // Asked every step and nearly always already so: the test is inline.
    void FaceAgainstFollower() {
        // Each handle is read once: a read checks that what it names still lives.
        const PathFollower* f = follower.get();
        if (!f) return;
        const GameObject& o = gameObject();
        const Quat along = f->gameObject().rotation();
        // Facing a follower that has not turned, from a parent that is the follower or
        // none, is the turn it already has.
        const bool steadyParent = !o.parent() || o.parent() == &f->gameObject();
        if (steadyParent && faced_ && SameTurn(along, facedAlong_) && o.parent() == facedParent_ &&
            SameTurn(o.localRotation(), facedLocal_))
            return;
        FaceAgainst(along);
    }
    // Velocity towards the target, its vertical part removed, times `gain`.
    void SteerHorizontally(float gain);
    void Ascend();
    // Defeated from now on: every Die says so here.
    void MarkDead();

    // A qualifying missile. The shared sequence: stop where hit, harmless, FlyUp.
    virtual void Die();
    // The character touched the harmful collider.
    virtual void TouchedPlayer();

    Routine Attack();
    Routine FlyUp();

    Ref<RigidBody> rb;
    Ref<Animator> animator;
    Ref<Collider> coll;
    bool dead = false;
    bool ascending = false;
    Ref<Enemy> enemy;

private:
    void FaceAgainst(Quat along);  // the turn, and what it was made from

    std::vector<Ref<Component>> wakeOnDefeat_;
    // The last turn FaceAgainstFollower gave, to skip giving it again.
    bool faced_ = false;
    Quat facedAlong_ = kIdentity;
    const GameObject* facedParent_ = nullptr;
    Quat facedLocal_ = kIdentity;
};

// Each kind's step or frame asks for these: inline.
inline void EnemyBody::PlaceBetween(const Ref<GameObject>& point, const Ref<GameObject>& first, const Ref<GameObject>& second,
                             float fraction) {
    GameObject* p = point.get();
    const GameObject* a = first.get();
    const GameObject* b = second.get();
    if (!p || !a || !b) return;
    // Marks that share the point's parent can be mixed in that parent's space: the
    // same point (a transform keeps such mixes), without going through the world.
    if (a->parent() == p->parent() && b->parent() == p->parent()) {
        p->SetLocalPosition(a->localPosition() * fraction + b->localPosition() * (1 - fraction));
        return;
    }
    p->SetPosition(a->position() * fraction + b->position() * (1 - fraction));
}

inline void EnemyBody::SteerHorizontally(float gain) {
    const GameObject* t = target.get();
    RigidBody* body = rb.get();
    if (!t || !body) return;
    Vec3 d = t->position() - gameObject().position();
    d -= axis::up * glm::dot(d, axis::up);
    FaceAgainstFollower();
    body->SetVelocity(d * gain);
}

// In-out quadratic easing of a sweep's progress: slow at both ends, fastest midway.
inline float EaseSweep(float timer) {
    if (timer < 0.5f) return 2 * timer * timer;
    const float rest = 2 - 2 * timer;
    return 1 - rest * rest / 2;
}

}  // namespace rw
