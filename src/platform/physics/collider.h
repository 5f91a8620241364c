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

    // Set through these (as is each kind's own shape), so that the world hears of a
    // change instead of comparing every collider's fields every step.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on) { Set(isTrigger_, on); }
    Vec3 center() const { return center_; }  // in the object's local space
    void SetCenter(Vec3 c) { Set(center_, c); }

    // The body it belongs to, or null when static.
    RigidBody* attachedRigidBody() const;
    const std::string& tag() const { return gameObject().tag(); }
    bool CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }

    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider();
    // Kind and size, in the collider's own units; the world rebuilds the shape when
    // these, the center, the trigger flag or the object's scale change.
    virtual std::array<float, 4> Dimensions() const = 0;
    // The shape at this scale; `smallest` gets its smallest half extent.
    virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const = 0;
    void Complain(const std::string& what) const;
    void Changed() { changed_ = true; }
    template <class T>
    void Set(T& field, T value) {
        field = value;
        Changed();
    }

private:
    friend class PhysicsWorld;

    // What the world's sync reads of every collider each step, first (after the
    // component's own), in one cache line as far as it goes.
    bool changed_ = true;  // a field was set since the world last looked
    bool attached_ = false;  // has an owner (or none) and is in Bullet
    bool asTrigger_ = false;  // how it was attached
    bool isTrigger_ = false;
    std::uint32_t serial_ = 0;  // orders pairs and events
    RigidBody* owner_ = nullptr;
    GameObject* seenParent_ = nullptr;
    // What placed it when last checked: the highest transform stamp from its object up to
    // its body's object (or the root), and the scale of that body's object.
    std::uint64_t stamp_ = 0;
    Vec3 frameScale_{0};
    PhysicsProxy proxy_;
    Vec3 center_{0};

    // Everything the Bullet shape is made from.
    struct ShapeKey {
        std::array<float, 12> v{};
        // Bitwise, so that a NaN in a field rebuilds (and complains) once, not every step.
        bool operator==(const ShapeKey& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) == 0; }
    };
    ShapeKey Key(Vec3 scale) const {
        const auto d = Dimensions();
        return {{d[0], d[1], d[2], d[3], center_.x, center_.y, center_.z, scale.x, scale.y, scale.z,
                 isTrigger_ ? 1.0f : 0.0f, 0}};
    }
    // Key(scale) == key_ for the scale in the key.
    bool SameKeyAtItsScale() const { return Key({key_.v[7], key_.v[8], key_.v[9]}) == key_; }

    PhysicsWorld* world_ = nullptr;  // set while live in a world
    ShapeKey key_;
    float smallest_ = 0;
    int group_ = 0;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // static colliders and triggers on bodies
    Vec3 localPosition_{0};  // pose in the owner's frame
    Quat localRotation_ = kIdentity;
    Vec3 worldPosition_{0};  // static: the pose Bullet has
    Quat worldRotation_ = kIdentity;
};

class BoxCollider final : public Collider {
public:
    Vec3 size() const { return size_; }
    void SetSize(Vec3 s) { Set(size_, s); }

protected:
    std::array<float, 4> Dimensions() const override { return {1, size_.x, size_.y, size_.z}; }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;

private:
    Vec3 size_{1};
};

class SphereCollider final : public Collider {
public:
    // Scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void SetRadius(float r) { Set(radius_, r); }
    // The scaled radius never drops below this.
    float minRadius() const { return minRadius_; }
    void SetMinRadius(float r) { Set(minRadius_, r); }

protected:
    std::array<float, 4> Dimensions() const override { return {2, radius_, minRadius_, 0}; }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;

private:
    float radius_ = 0.5f;
    float minRadius_ = 0;
};

class CapsuleCollider final : public Collider {
public:
    enum class Axis { X, Y, Z };
    float radius() const { return radius_; }
    void SetRadius(float r) { Set(radius_, r); }
    // End to end, caps included.
    float height() const { return height_; }
    void SetHeight(float h) { Set(height_, h); }
    // The axis the capsule runs along.
    Axis direction() const { return direction_; }
    void SetDirection(Axis a) { Set(direction_, a); }

protected:
    std::array<float, 4> Dimensions() const override {
        return {3, radius_, height_, static_cast<float>(direction_)};
    }
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, float& smallest) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    Axis direction_ = Axis::Y;
};

}  // namespace rw
