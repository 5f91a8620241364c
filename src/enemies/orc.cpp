#include "enemies/orc.h"

#include <cmath>

#include "enemies/enemy.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"

namespace rw {

std::string Orc::StateName() const {
    if (!dead && !isMoving) return "stopped";
    return EnemyBody::StateName();
}

void Orc::PlaceTarget() {
    PlaceBetween(target, targetRight, targetLeft, lambda);
}

void Orc::OnFirstRun() {
    TakeParts();
    if (enemy) {
        lambda = enemy->StartLambda;
        Level = enemy->Level;
    }
    PlaceTarget();
    GameObject& o = gameObject();
    o.SetParent(nullptr);
    o.SetLocalScale(GetScale());
    ShowLevel();
    if (follower) {
        follower->SetDirection(PathFollower::Direction::Backward);
        followerDirection = follower->direction();
    }
}

// A mark's world position as its own stale pose works it out (its parent's matrix
// times its local position), without making the parent's whole pose: the follower
// moves the orc's root every frame, so at every step the root is stale, and of its
// pose only the matrix is ever asked for. The same products in the same order, or the
// sums that are those products to the bit.
Vec3 Orc::MarkPosition(const GameObject& mark) {
    const GameObject* root = mark.parent();
    if (!root) return mark.position();
    const Vec3 scale = root->localScale();
    Mat4 m = TRS(root->localPosition(), root->localRotation(), scale);
    if (const GameObject* above = root->parent()) {
        const KeptWorld& level = above_.Of(*above);
        // The root's bottom row is (+0, +0, +0, 1) while its scale has no sign bit. A
        // root pose that is not finite (a content error) makes an aim that is not
        // finite either way, which the steering's velocity refuses.
        if (level.movesOnly() && !std::signbit(scale.x) && !std::signbit(scale.y) && !std::signbit(scale.z))
            m = Mat4(m[0] + 0.0f, m[1] + 0.0f, m[2] + 0.0f, m[3] + Vec4(Vec3(level.matrix()[3]), 0));
        else
            m = level.matrix() * m;
    }
    return Vec3(m * Vec4(mark.localPosition(), 1));
}

void Orc::PhysicsStep() {
    if (!dead && isMoving) {
        // Each handle is read once: a read checks that what it names still lives.
        if (const PathFollower* f = follower.get(); f && f->direction() != followerDirection) {
            lambda = 1 - lambda;
            PlaceTarget();
            followerDirection = f->direction();
        }
        const GameObject* t = target.get();
        RigidBody* body = rb.get();
        if (!t || !body) return;
        const Vec3 aim = MarkPosition(*t), at = gameObject().position();
        Vec3 d = aim - at;
        d -= axis::up * glm::dot(d, axis::up);
        const Vec3 flat = d * horizontalSpeed;
        // Climbing, it is given the flat velocity with its target's height in one go. A
        // frozen axis scales what a body is given by 0, a free one by 1, so giving a
        // value twice keeps what giving it once does; the flat height is a zero, which
        // either leaves as it is.
        const bool climbs = heightGain != 0 && !body->isKinematic();
        body->SetVelocity(climbs ? Vec3{flat.x, (aim.y - at.y) * heightGain, flat.z} : flat);
        Vec3 v = body->velocity();
        if (climbs) v.y = flat.y;
        // Standing on its target it keeps the way it faced.
        if (glm::dot(v, v) > 1e-8f) gameObject().SetForward(v);
    } else if (ascending) {
        Ascend();
    }
}

void Orc::TouchedPlayer() {
    EnemyBody::TouchedPlayer();
    isMoving = false;
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
        rb->SetKinematic(true);
    }
}

}  // namespace rw
