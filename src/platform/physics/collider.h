#pragma once
// Colliders: shapes on scene objects. A collider belongs to the nearest enabled rigid
// body on its object or an ancestor; with none it is static. Each keeps its own object,
// so events and rays name the exact collider (and its object's tag). A trigger reports
// entries and pushes nothing. A disabled collider, or one on an inactive object, takes
// part in nothing.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics/physics_world.h"

class btCollisionShape;
class btCollisionObject;

namespace rw {

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0};  // in the object's local space

    // The body it belongs to, or null when static.
    RigidBody* attachedRigidBody() const;
    const std::string& tag() const { return gameObject().tag(); }
    bool CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }

    void OnEnable() final;
    void OnDisable() final;

protected:
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };
    explicit Collider(Kind kind);
    // Kind and size, in the collider's own units; the world rebuilds the shape when
    // these, the center, the trigger flag or the object's scale change.
    virtual std::array<float, 4> Dimensions() const = 0;
    // The shape at this scale; `smallest` gets its smallest half extent.
    virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const = 0;
    void Complain(const std::string& what) const;

private:
    friend class PhysicsWorld;

    // Everything the Bullet shape is made from; compared every step, so kept inline.
    struct ShapeKey {
        std::array<float, 12> v{};
        // Bitwise, so that a NaN in a field rebuilds (and complains) once, not every step.
        bool operator==(const ShapeKey& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) == 0; }
    };
    ShapeKey Key(Vec3 scale) const {
        const auto d = Dimensions();
        return {{d[0], d[1], d[2], d[3], center.x, center.y, center.z, scale.x, scale.y, scale.z,
                 isTrigger ? 1.0f : 0.0f, 0}};
    }
    // Key(scale) == key_ for the scale in the key, while the trigger flag is as attached:
    // the fields a step may have changed, compared bitwise as the key is, without
    // building one (every collider, every step, so read directly rather than through
    // Dimensions). Defined below the kinds.
    bool SameKeyAtItsScale() const;

    const Kind kind_;
    PhysicsWorld* world_ = nullptr;  // set while live in a world
    std::uint32_t serial_ = 0;       // orders pairs and events
    bool attached_ = false;          // has an owner (or none) and is in Bullet
    bool asTrigger_ = false;         // how it was attached
    RigidBody* owner_ = nullptr;
    GameObject* seenParent_ = nullptr;
    // What placed it when last checked: the highest transform stamp from its object up to
    // its body's object (or the root), and the scale of that body's object.
    std::uint64_t stamp_ = 0;
    Vec3 frameScale_{0};
    ShapeKey key_;
    float smallest_ = 0;
    int group_ = 0;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // static colliders and triggers on bodies
    PhysicsProxy proxy_;
    Vec3 localPosition_{0};  // pose in the owner's frame
    Quat localRotation_ = kIdentity;
    Vec3 worldPosition_{0};  // static: the pose Bullet has
    Quat worldRotation_ = kIdentity;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vec3 size{1};

protected:
    std::array<float, 4> Dimensions() const override { return {1, size.x, size.y, size.z}; }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    float minRadius = 0;  // the scaled radius never drops below this

protected:
    std::array<float, 4> Dimensions() const override { return {2, radius, minRadius, 0}; }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;
};

class CapsuleCollider final : public Collider {
public:
    enum class Axis { X, Y, Z };
    CapsuleCollider() : Collider(Kind::Capsule) {}
    float radius = 0.5f;
    float height = 2;            // end to end, caps included
    Axis direction = Axis::Y;    // the axis the capsule runs along

protected:
    std::array<float, 4> Dimensions() const override {
        return {3, radius, height, static_cast<float>(direction)};
    }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;
};

// The trigger flag (key_.v[10]) is not looked at: a key is only made while the flag is
// as the collider was attached, and a flag that differs is seen (and attaches afresh)
// before this is asked.
inline bool Collider::SameKeyAtItsScale() const {
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    const float* k = key_.v.data();
    auto same = [](const void* field, const float* keyed, std::size_t n) { return std::memcmp(field, keyed, n) == 0; };
    if (!same(&center, k + 4, sizeof center)) return false;
    switch (kind_) {
        case Kind::Box: return same(&static_cast<const BoxCollider*>(this)->size, k + 1, sizeof(Vec3));
        case Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(*this);
            return same(&s.radius, k + 1, sizeof(float)) && same(&s.minRadius, k + 2, sizeof(float));
        }
        case Kind::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            const float direction = static_cast<float>(c.direction);
            return same(&c.radius, k + 1, sizeof(float)) && same(&c.height, k + 2, sizeof(float)) &&
                   same(&direction, k + 3, sizeof(float));
        }
    }
    return false;
}

}  // namespace rw
