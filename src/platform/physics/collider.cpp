/*
 * Ties each collider to the scene's physics world while it is enabled, and builds the Bullet
 * shapes the world asks for. Enabling hands the collider to the world; disabling or destroying it
 * takes it out again if its world pointer is set. The MakeShape overrides share one path: complain
 * about an unusable field and substitute a usable value, apply the object's scale, raise the
 * result to a minimum size, and report the smallest half extent.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"

namespace rw {

using namespace physics_detail;

namespace {

// Bullet dislikes shapes of no size; this is a tenth of a millimetre.
constexpr float kMinExtent = 1e-4f;
constexpr float kBoxMargin = 0.04f;

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

Collider::Collider() = default;

// The derived part is already destroyed here, so RemoveCollider must not reach Dimensions or
// MakeShape; the shape and Bullet object still exist until this body ends.
Collider::~Collider() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    // A runtime that skipped InstallRuntimeServices: said once per component, and the frame goes on.
    if (!scene().HasSystem<PhysicsWorld>()) {
        log::Error("Collider on \"" + gameObject().name() + "\": the scene has no physics world (InstallPhysics)");
        return;
    }
    scene().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    // Once attached, the stored owner is the answer, null meaning static. Before that, the search
    // climbs from its own object past disabled bodies.
    if (world_ && attached_) return owner_;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->GetComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::Complain(const std::string& what) const {
    log::Error("collider on \"" + gameObject().name() + "\": " + what);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale, float& smallest) const {
    Vec3 s = size_;
    if (!Finite(s) || s.x < 0 || s.y < 0 || s.z < 0) {
        Complain("box size must be finite and not negative");
        // A negative size only loses its sign, but one non-finite component replaces the whole
        // size with a unit cube.
        s = Finite(s) ? glm::abs(s) : Vec3(1);
    }
    const Vec3 half = glm::max(glm::abs(s * scale) * 0.5f, Vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // A smallest half extent of 0.02 gives a margin of 0.01; from 0.08 up it is the full
    // kBoxMargin.
    smallest = std::min({half.x, half.y, half.z});
    // The margin lies inside the box; keep it from swallowing thin boxes.
    box->setMargin(std::min(kBoxMargin, 0.5f * smallest));
    return box;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale, float& smallest) const {
    float r = radius_;
    if (!std::isfinite(r) || r < 0) {
        Complain("sphere radius must be finite and not negative");
        r = std::isfinite(r) ? std::fabs(r) : 0.5f;
    }
    const float least = std::isfinite(minRadius_) ? minRadius_ : 0;
    // The minimum radius is compared after scaling: radius 0.5 at scale (1, -4, 2) gives 2,
    // whatever the sign.
    r = std::max({r * std::max(std::fabs(scale.x), MaxAbs(scale.y, scale.z)), least, kMinExtent});
    smallest = r;
    return std::make_unique<btSphereShape>(r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale, float& smallest) const {
    float r = radius_, h = height_;
    if (!std::isfinite(r) || r < 0 || !std::isfinite(h) || h < 0) {
        Complain("capsule radius and height must be finite and not negative");
        r = std::isfinite(r) ? std::fabs(r) : 0.5f;
        h = std::isfinite(h) ? std::fabs(h) : 2.0f;
    }
    Axis axis = direction_;
    if (axis != Axis::X && axis != Axis::Y && axis != Axis::Z) {
        Complain("capsule direction must be X, Y or Z; using Y");
        axis = Axis::Y;
    }
    const float along = axis == Axis::X ? scale.x : axis == Axis::Y ? scale.y : scale.z;
    const float across = axis == Axis::X ? MaxAbs(scale.y, scale.z)
                         : axis == Axis::Y ? MaxAbs(scale.x, scale.z)
                                           : MaxAbs(scale.x, scale.y);
    // Radius 0.5 and height 2 at scale 1 leave a straight part of 1. A height below both caps
    // leaves 0, so the capsule becomes a sphere.
    r = std::max(r * across, kMinExtent);
    // Bullet's height is the straight part between the two caps.
    const float straight = std::max(h * std::fabs(along) - 2 * r, 0.0f);
    smallest = r;
    switch (axis) {
        case Axis::X: return std::make_unique<btCapsuleShapeX>(r, straight);
        case Axis::Z: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

}  // namespace rw
