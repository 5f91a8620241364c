#include "platform/physics/rigid_body.h"

#include <cmath>
#include <new>
#include <utility>

#include "platform/log.h"
#include "platform/pool.h"
#include "platform/physics/bullet_glue.h"
#include "platform/scene.h"

namespace rw {

using namespace physics_detail;

namespace {

btVector3 Factors(Freeze f, Freeze x, Freeze y, Freeze z) {
    return {Has(f, x) ? 0.0f : 1.0f, Has(f, y) ? 0.0f : 1.0f, Has(f, z) ? 0.0f : 1.0f};
}

template <class T, class... Args>
T* MakePooled(Args&&... args) {
    return new (pool::Take(sizeof(T), pool::Kind::Physics)) T(std::forward<Args>(args)...);
}
template <class T>
void DropPooled(T* t) {
    t->~T();
    pool::Give(t, sizeof(T), pool::Kind::Physics);
}

}  // namespace

void RigidBody::Pooled::operator()(btRigidBody* body) const { DropPooled(body); }
void RigidBody::Pooled::operator()(btCompoundShape* compound) const { DropPooled(compound); }

RigidBody::RigidBody() : compound_(MakePooled<btCompoundShape>()) {
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, &NoShape(), btVector3(0.1f, 0.1f, 0.1f));
    body_.reset(MakePooled<btRigidBody>(info));
    body_->setUserPointer(&proxy_);
    // Gravity is ours to set (useGravity). No gyroscopic term: our bodies are driven by
    // velocity, not tumbled, and it is a tenth of the cost of a free body's step.
    // Sleeping is off so that velocities set by game code always act and events never
    // wait for a wake-up.
    body_->setFlags(BT_DISABLE_WORLD_GRAVITY);
    body_->forceActivationState(DISABLE_DEACTIVATION);
    proxy_.body = this;
    const float nan = std::nanf("");
    lastPosition_ = Vec3(nan);
    lastRotation_ = Quat(nan, nan, nan, nan);
}

RigidBody::~RigidBody() {
    if (world_) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
    // A runtime that skipped InstallRuntimeServices: said once per component, and the frame goes on.
    if (!scene().HasSystem<PhysicsWorld>()) {
        log::Error("RigidBody on \"" + gameObject().name() + "\": the scene has no physics world (InstallPhysics)");
        return;
    }
    scene().System<PhysicsWorld>().AddBody(*this);
}

void RigidBody::OnDisable() {
    if (!world_) return;
    world_->RemoveBody(*this);
    gameObject().SetPoseSource(nullptr);
}

// Every steering step sets a velocity: the check is inline, the complaint is not.
inline bool RigidBody::Check(Vec3 v, const char* what) const {
    if (Finite(v)) return true;
    Refuse(what);
    return false;
}

void RigidBody::Refuse(const char* what) const {
    log::Error(std::string("RigidBody on \"") + gameObject().name() + "\": " + what + " is not finite; ignored");
}

Vec3 RigidBody::velocity() const { return FromBt(body_->getLinearVelocity()); }
Vec3 RigidBody::angularVelocity() const { return FromBt(body_->getAngularVelocity()); }

void RigidBody::SetVelocity(Vec3 v) {
    if (!Check(v, "velocity") || kinematic_) return;
    body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!Check(w, "angular velocity") || kinematic_) return;
    body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
}

void RigidBody::SetKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    pendingAcceleration_ = pendingAngularAcceleration_ = Vec3(0);
    // A kinematic body's velocity comes from its moves; start it from here.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    ApplyMassProps();
    ApplyGravity();
    dirty_ = true;  // its collision group changes
}

void RigidBody::SetUseGravity(bool on) {
    useGravity_ = on;
    ApplyGravity();
}

void RigidBody::SetMass(float kilograms) {
    if (!std::isfinite(kilograms) || kilograms <= 0) {
        log::Error("RigidBody on \"" + gameObject().name() + "\": mass must be positive and finite, got " +
                   std::to_string(kilograms) + "; kept " + std::to_string(mass_));
        return;
    }
    mass_ = kilograms;
    ApplyMassProps();
    ApplyGravity();
}

void RigidBody::SetConstraints(Freeze frozen) {
    constraints_ = frozen;
    const btVector3 linear = Factors(frozen, Freeze::PositionX, Freeze::PositionY, Freeze::PositionZ);
    const btVector3 angular = Factors(frozen, Freeze::RotationX, Freeze::RotationY, Freeze::RotationZ);
    body_->setLinearFactor(linear);
    body_->setAngularFactor(angular);
    body_->setLinearVelocity(body_->getLinearVelocity() * linear);
    body_->setAngularVelocity(body_->getAngularVelocity() * angular);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!Check(force, "force") || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            if (world_) world_->NotePending(*this);
            break;
        case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force) * body_->getLinearFactor());
            break;
    }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Check(torque, "torque") || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(ToBt(torque)); break;
        case ForceMode::Acceleration:
            pendingAngularAcceleration_ += torque;
            if (world_) world_->NotePending(*this);
            break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(torque) * body_->getAngularFactor());
            break;
    }
}

void RigidBody::ApplyPending(float dt) {
    // Accelerations act over the step as forces would, but need no mass or inertia.
    if (pendingAcceleration_ != Vec3(0))
        body_->setLinearVelocity(body_->getLinearVelocity() +
                                 ToBt(pendingAcceleration_ * dt) * body_->getLinearFactor());
    if (pendingAngularAcceleration_ != Vec3(0))
        body_->setAngularVelocity(body_->getAngularVelocity() +
                                  ToBt(pendingAngularAcceleration_ * dt) * body_->getAngularFactor());
    pendingAcceleration_ = pendingAngularAcceleration_ = Vec3(0);
}

void RigidBody::ApplyMassProps() {
    // setMassProps marks a massless body static; ours are dynamic or kinematic only.
    const int flags = body_->getCollisionFlags() &
                      ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic_) {
        body_->setMassProps(0, btVector3(0, 0, 0));
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        // Without a shape (or before it is built) it turns like a ball of half a unit.
        btVector3 inertia(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
        if (!solids_.empty() && !dirty_) body_->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        body_->setMassProps(mass_, inertia);
        body_->setCollisionFlags(flags);
    }
    body_->updateInertiaTensor();
    if (world_) world_->GravityChanged();  // Bullet's gravity of a body is its mass times its acceleration
}

void RigidBody::ApplyGravity() {
    const Vec3 g = world_ ? world_->gravity() : Vec3(0, -9.81f, 0);
    body_->setGravity(useGravity_ && !kinematic_ ? ToBt(g) : btVector3(0, 0, 0));
    if (world_) world_->GravityChanged();
}

void RigidBody::DrawPose(float interpolation, Vec3& position, Quat& rotation) const {
    // Moved by game code since the last step: draw it where it was put.
    if (!world_ || position != lastPosition_ || rotation != lastRotation_) return;
    position = LerpUnclamped(prevPosition_, currPosition_, interpolation);
    rotation = Slerp(prevRotation_, currRotation_, interpolation);
}

}  // namespace rw
