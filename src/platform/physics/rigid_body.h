#pragma once
// A rigid body on a scene object. The colliders on its object and below it (down to
// the next body) make its shape. Dynamic bodies move by velocity, forces and gravity
// and write their pose to the object after each step; kinematic bodies follow their
// object's transform. The renderer draws a body between its last two physics states.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics/physics_world.h"

class btRigidBody;
class btCompoundShape;

namespace rw {

enum class ForceMode {
    Force,           // newtons over the next step (mass matters)
    Acceleration,    // over the next step, whatever the mass
    Impulse,         // immediate, mass matters
    VelocityChange,  // immediate, whatever the mass
};

// Axes a body may not move along or turn about, in world space.
enum class Freeze : std::uint8_t {
    None = 0,
    PositionX = 1 << 0,
    PositionY = 1 << 1,
    PositionZ = 1 << 2,
    RotationX = 1 << 3,
    RotationY = 1 << 4,
    RotationZ = 1 << 5,
    Position = PositionX | PositionY | PositionZ,
    Rotation = RotationX | RotationY | RotationZ,
    All = Position | Rotation,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool Has(Freeze set, Freeze f) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(f)) == static_cast<std::uint8_t>(f);
}

class RigidBody final : public Component, public PoseSource {
public:
    RigidBody();
    ~RigidBody() override;

    float drag = 0;             // per second; the velocity shrinks by 1 / (1 + drag dt) each step
    float angularDrag = 0.05f;  // the same for the angular velocity

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);              // ignored while kinematic
    Vec3 angularVelocity() const;          // radians per second, world axes
    void SetAngularVelocity(Vec3 w);       // ignored while kinematic
    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool on);            // either way the body starts at rest
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    float mass() const { return mass_; }
    void SetMass(float kilograms);         // must be positive and finite
    Freeze constraints() const { return constraints_; }
    void SetConstraints(Freeze frozen);

    // Ignored while kinematic.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void DrawPose(float interpolation, Vec3& position, Quat& rotation) const override;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;

    void ApplyMassProps();
    void ApplyGravity();
    bool HasPending() const { return pendingAcceleration_ != Vec3(0) || pendingAngularAcceleration_ != Vec3(0); }
    void ApplyPending(float dt);
    bool Check(Vec3 v, const char* what) const;  // false, with a log line, for a value not finite
    void Refuse(const char* what) const;

    // Bullet's body and compound are made in the pool: Bullet's passes over a crowd's
    // bodies then walk memory in order.
    struct Pooled {
        void operator()(btRigidBody* body) const;
        void operator()(btCompoundShape* compound) const;
    };
    // What the world's sync and write-back read of every body each step comes first.
    std::unique_ptr<btRigidBody, Pooled> body_;
    PhysicsProxy proxy_;
    std::vector<Collider*> triggers_;
    bool inWorld_ = false;  // in the Bullet world
    bool dirty_ = false;    // shape, mass or group to be rebuilt before the next step
    bool kinematic_ = false;
    bool basisPlain_ = true;   // basis_ holds no NaN
    bool basisSame_ = false;   // the body's basis matched basis_ when last compared (or was set from it)
    bool agreed_ = false;      // see agreedOrigin_
    // Write-backs left until the last two states are the last pose, bit for bit: a body
    // at rest or held still is then left as it is.
    std::uint8_t settling_ = 2;
    std::uint64_t stamp_ = 0;  // the highest transform stamp up its chain when they were taken
    // Where Bullet had it when the object last stood where Bullet said: a body that has
    // not moved since (one at rest) leaves its object alone.
    Vec3 agreedOrigin_{0};
    // The object's pose as physics last wrote or read it; anything else was set by game code.
    Vec3 lastPosition_;
    Quat lastRotation_;
    Vec3 prevPosition_{0}, currPosition_{0};
    Quat prevRotation_ = kIdentity, currRotation_ = kIdentity;
    std::array<float, 9> basis_{};  // the last rotation matrix Bullet was given or gave, as turned_
    Quat turned_ = kIdentity;

    std::unique_ptr<btCompoundShape, Pooled> compound_;
    PhysicsWorld* world_ = nullptr;  // set while live in a world
    std::vector<Collider*> solids_;  // compound children, in child order
    bool fresh_ = true;     // takes its pose from the object when it next enters
    bool direct_ = false;   // its lone collider's shape is its shape (no compound)
    bool listed_ = false;   // in its world's list of bodies with pending accelerations
    bool useGravity_ = true;
    float mass_ = 1;
    Freeze constraints_ = Freeze::None;
    Vec3 pendingAcceleration_{0};
    Vec3 pendingAngularAcceleration_{0};
};

}  // namespace rw
