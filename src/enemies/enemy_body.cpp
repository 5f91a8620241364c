/*
 * Carries an enemy from contact to removal. OnContact compares levels and calls the virtual Die,
 * which marks the body dead and starts FlyUp; FlyUp later sets ascending, the flag on which each
 * kind's physics step calls Ascend. TakeParts must come first, since the other methods use the
 * handles it fills and skip the ones that are empty.
 */
#include "enemies/enemy_body.h"

#include "enemies/enemy.h"
#include "platform/animator/animator.h"
#include "platform/path/path_follower.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "player/run_events.h"
#include "player/water_missle.h"

namespace rw {

std::string EnemyBody::StateName() const {
    // Tested first because dead stays true during the ascent.
    if (ascending) return "ascending";
    return dead ? "dead" : "alive";
}

void EnemyBody::TakeParts() {
    GameObject& o = gameObject();
    rb = o.GetComponent<RigidBody>();
    animator = o.GetComponent<Animator>();
    coll = o.GetComponentInChildren<Collider>();
    // The record is on the parent, so this must run before a kind detaches itself, as the orc
    // does.
    if (GameObject* parent = o.parent()) enemy = parent->GetComponent<Enemy>();
}

Vec3 EnemyBody::GetScale() const { return Vec3(1 + static_cast<float>(Level) / 100.0f); }

void EnemyBody::ShowLevel() {
    if (levelText) levelText->SetText(std::to_string(Level));
}

void EnemyBody::FaceAgainst(Quat along) {
    GameObject& o = gameObject();
    o.SetForward(-(along * axis::forward));
    faced_ = true;
    facedAlong_ = along;
    facedParent_ = o.parent();
    // Read back after the turn, so that FaceAgainstFollower notices if something else rotates the
    // body later.
    facedLocal_ = o.localRotation();
}

void EnemyBody::Ascend() {
    if (!rb) return;
    rb->AddForce(axis::up * ASCENT_ACCELERATION, ForceMode::Acceleration);
    rb->AddTorque(axis::up * ASCENT_ANGULAR_ACCELERATION, ForceMode::Acceleration);
}

void EnemyBody::OnContact(Collider& other) {
    if (other.CompareTag(MISSLE_TAG)) {
        const WaterMissle* missle = other.gameObject().GetComponent<WaterMissle>();
        // An equal level is enough: a level 3 missile defeats a level 3 enemy, a level 2 one does
        // nothing.
        if (missle && missle->Level >= Level) {
            Die();
            RunEvents::Report(scene(), RunEvents::Kind::EnemyDefeated, gameObject().position());
        }
    }
    if (other.CompareTag(PLAYER_TAG)) TouchedPlayer();
}

void EnemyBody::WakeOnDefeat(Component& c) { wakeOnDefeat_.emplace_back(&c); }

void EnemyBody::MarkDead() {
    dead = true;
    // A second Die (two missiles in one step) must not wake them again.
    const std::vector<Ref<Component>> wake = std::move(wakeOnDefeat_);
    wakeOnDefeat_.clear();
    for (const Ref<Component>& r : wake)
        if (Component* c = r.get()) c->SetEnabled(true);
}

void EnemyBody::Die() {
    MarkDead();
    if (animator) animator->SetBool(ANIMATOR_DEAD_KEY, true);
    if (coll) coll->SetEnabled(false);
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
        // Holds the body still through the rest; FlyUp undoes this.
        rb->SetKinematic(true);
        rb->SetConstraints(Freeze::None);
    }
    StartRoutine(FlyUp());
}

void EnemyBody::TouchedPlayer() { StartRoutine(Attack()); }

Routine EnemyBody::Attack() {
    if (animator) animator->SetBool(ANIMATOR_ATTACK_KEY, true);
    // The flag is held briefly so the animator can take the transition, then dropped so that one
    // touch does not keep it set.
    co_await WaitSeconds{JUST_ENOUGHT_TIME_FOR_ANIMATOR_TRANSITION};
    if (animator) animator->SetBool(ANIMATOR_ATTACK_KEY, false);
}

Routine EnemyBody::FlyUp() {
    co_await WaitSeconds{REST_TIME};
    // A kinematic body ignores forces, so this has to come before the ascent.
    if (rb) rb->SetKinematic(false);
    ascending = true;
    co_await WaitSeconds{ASCENT_TIME};
    // Reached about 7 seconds after the defeat, 2 resting and 5 rising.
    scene().Destroy(gameObject());
}

}  // namespace rw
