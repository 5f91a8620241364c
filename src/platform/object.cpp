#include "platform/object.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace rw {

GameObject::GameObject(Scene& scene, std::string name)
    : transformStamp_(++transformChanges_), scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->object_ = this;
    c->runtime_ = &scene_->runtime();
    c->time_ = &c->runtime_->time();
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->Register(ref);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    scene_->ObjectActivityChanged(*this, now);
    // A callback may reparent or add children; walk a copy.
    auto kids = children_;
    for (auto* child : kids)
        if (child->parent_ == this) child->RefreshActive(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(*this))) return;
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Moved();
    if (keepWorldPose) {
        SetPositionAndRotation(p, r);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        localScale_ = s / ps;
        Moved();
    }
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayers) {
        log::Error("object \"" + name_ + "\": layer " + std::to_string(layer) + " is not between 0 and 31; ignored");
        return;
    }
    layer_ = layer;
}

GameObject* GameObject::FindChild(std::string_view n) const {
    for (auto* c : children_)
        if (c->name_ == n) return c;
    return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view n) const {
    for (auto* c : children_) {
        if (c->name_ == n) return c;
        if (auto* d = c->FindDescendant(n)) return d;
    }
    return nullptr;
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (auto* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void GameObject::TouchFresh() {
    worldStale_ = true;
    poseNoted_ = false;
    for (auto* c : children_) c->Touch();
}

const GameObject::WorldPose& GameObject::Compose() const {
    Mat4 local = TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        const WorldPose& p = parent_->World();
        world_.matrix = p.matrix * local;
        world_.rotation = p.rotation * localRotation_;
        world_.scale = p.scale * localScale_;
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    worldStale_ = false;
    positionKnown_ = rotationKnown_ = scaleKnown_ = true;
    inverseKnown_ = false;
    return world_;
}

Mat4 GameObject::drawMatrix(float interpolation) const {
    if (poseSource_) {
        Vec3 p = position();
        Quat r = rotation();
        poseSource_->DrawPose(interpolation, p, r);
        return TRS(p, r, lossyScale());
    }
    Mat4 local = TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->drawMatrix(interpolation) * local : local;
}

// Asked for one part of a stale pose, an object works out just that part from its
// parent's pose, and keeps it until it is touched or composed: labels and markers that
// are read often but never drawn in a headless run skip their matrices. (A position
// worked out here sums its terms in another order than the full product: a kept one
// stands only for this arithmetic, and a composed matrix replaces it.)
Vec3 GameObject::PositionInParent() const {
    const Vec3 p(parent_->World().matrix * Vec4(localPosition_, 1));
    world_.matrix[3] = Vec4(p, 1);
    positionKnown_ = true;
    return p;
}

Quat GameObject::RotationInParent() const {
    world_.rotation = parent_->World().rotation * localRotation_;
    rotationKnown_ = true;
    return world_.rotation;
}

Vec3 GameObject::ScaleInParent() const {
    world_.scale = parent_->World().scale * localScale_;
    scaleKnown_ = true;
    return world_.scale;
}

Vec3 GameObject::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    const Mat4& m = World().matrix;
    if (!inverseKnown_) {
        // A world matrix is affine: inverting its 3x3 part is enough, at a third of the cost.
        inverse_ = glm::affineInverse(m);
        inverseKnown_ = true;
    }
    return Vec3(inverse_ * Vec4(world, 1));
}

Vec3 GameObject::LocalPositionOf(Vec3 world) const {
    return parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat GameObject::LocalRotationOf(Quat world) const {
    // World rotations are unit quaternions: the conjugate is the inverse.
    return glm::normalize(parent_ ? glm::conjugate(parent_->rotation()) * world : world);
}

void GameObject::SetPosition(Vec3 p) {
    localPosition_ = LocalPositionOf(p);
    MovedPosition();
}

void GameObject::SetRotation(Quat r) {
    localRotation_ = LocalRotationOf(r);
    Moved();
}

// Both parts read only the parent's pose, so one change (one stamp, one walk of the
// subtree) places the object as the two setters in turn would: path followers set
// both every frame.
void GameObject::SetPositionAndRotation(Vec3 p, Quat r) {
    localPosition_ = LocalPositionOf(p);
    localRotation_ = LocalRotationOf(r);
    Moved();
}

// Component helpers that need the full scene and runtime types.
Scene& Component::scene() const { return object_->scene(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Scene& s = scene();
    if (on)
        s.Awaken(*this);
    else if (live_)
        s.SetLive(*this, false);
}

// An empty callback tells the scene, which drops the component from that call list
// before its next pass: the pass itself then looks at nothing but the calls.
void Component::PhysicsStep() { LeavesEmpty(kSkipsPhysicsStep); }
void Component::Tick() { LeavesEmpty(kSkipsTick); }
void Component::LateTick() { LeavesEmpty(kSkipsLateTick); }

void Component::SkipLateTicksWhileUnshown() {
    skips_ |= kSkipsUnshown;
    LeavesEmpty(kSkipsLateTick);
}

void Component::LeavesEmpty(unsigned char callback) {
    skips_ |= callback;
    if (object_) object_->scene().CallbackLeftEmpty(callback);
}

void Component::StartRoutine(Routine routine) { scene().StartRoutine(*this, std::move(routine)); }
void Component::StopAllRoutines() { scene().StopRoutines(*this); }

}  // namespace rw
