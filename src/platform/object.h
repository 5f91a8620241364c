#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a hierarchy, components.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace rw {

// Supplies a pose to draw in place of the transform (a rigid body interpolating
// between its last two physics states).
class PoseSource {
public:
    virtual ~PoseSource() = default;
    virtual void DrawPose(float interpolation, Vec3& position, Quat& rotation) const = 0;
};

class alignas(64) GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();
    static void* operator new(std::size_t size) { return pool::Take(size); }
    static void operator delete(void* memory, std::size_t size) { pool::Give(memory, size); }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    // Physics layer, 0 to 31: which other layers its colliders meet is the physics
    // world's to say. Not passed on to children.
    static constexpr int kLayers = 32;
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Scene& scene() const { return *scene_; }
    Lifetime& lifetime() { return lifetime_; }
    bool destroyed() const { return destroyed_; }

    // Active flag: its own, and whether it and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Keeps the world pose by default, as detaching does.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    GameObject* FindChild(std::string_view name) const;        // direct children
    GameObject* FindDescendant(std::string_view name) const;   // depth first
    bool IsDescendantOf(const GameObject& ancestor) const;

    // Transform, local to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        MovedPosition();
    }
    void SetLocalRotation(Quat r) {
        localRotation_ = glm::normalize(r);
        Moved();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Moved();
    }
    // Rises whenever this object's local pose is set or its parent changes. It is drawn
    // from one count for every object, so a later change always has a higher stamp: the
    // highest stamp up a chain of parents tells whether anything on it changed.
    std::uint64_t transformStamp() const { return transformStamp_; }
    // The highest stamp from this object up to, not including, `stop` (up to the root
    // when null): unchanged, nothing that places it in stop's frame (or the world) has.
    std::uint64_t ChainStamp(const GameObject* stop = nullptr) const {
        std::uint64_t s = 0;
        for (const GameObject* p = this; p && p != stop; p = p->parent_) s = std::max(s, p->transformStamp_);
        return s;
    }
    // For systems that mirror poses (physics): true when nothing that places this object
    // in the world has changed since NotePose last ran.
    bool PoseNoted() const { return poseNoted_; }
    void NotePose() const {
        World();
        poseNoted_ = true;
    }
    Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    // Transform in the world. Asked for every frame by nearly everything, so the cases
    // that need no arithmetic (a part already known, a root) are inline.
    Vec3 position() const {
        if (positionKnown_) return Vec3(world_.matrix[3]);
        return parent_ ? PositionInParent() : localPosition_;
    }
    Quat rotation() const {
        if (rotationKnown_) return world_.rotation;
        return parent_ ? RotationInParent() : localRotation_;
    }
    Vec3 lossyScale() const {
        if (scaleKnown_) return world_.scale;
        return parent_ ? ScaleInParent() : localScale_;
    }
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerDegrees(degrees)); }
    Mat4 localToWorld() const { return World().matrix; }
    // World matrix to draw with: as localToWorld, but an ancestor (or this object)
    // with a pose source is placed where that source says.
    Mat4 drawMatrix(float interpolation) const;
    void SetPoseSource(const PoseSource* source) { poseSource_ = source; }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    void SetForward(Vec3 f) { SetRotation(LookRotation(f, axis::up)); }
    void LookAt(Vec3 worldPoint, Vec3 worldUp = axis::up) {
        SetRotation(LookRotation(worldPoint - position(), worldUp));
    }
    void Rotate(Vec3 axisWorld, float degrees) {
        SetRotation(AngleAxisDegrees(degrees, axisWorld) * rotation());
    }
    void Translate(Vec3 world) { SetPosition(position() + world); }

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    GameObject(Scene& scene, std::string name);
    void AttachComponent(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    // The world pose is cached; a change of a local pose or of the parent makes the
    // cache of the whole subtree stale. A stale object's descendants are all stale.
    //
    // A stale object keeps the parts of its pose asked for since, and one whose own
    // position moved keeps its rotation and scale. A part is known only while the
    // parent is fresh (each is worked out from the parent's pose), so a stale object's
    // children know nothing.
    // Set every frame by followers, marks and bones: what most calls do is inline.
    void Touch() {
        rotationKnown_ = scaleKnown_ = false;
        TouchPosition();
    }
    void TouchPosition() {  // as Touch, but it keeps its own rotation and scale
        positionKnown_ = false;
        if (!worldStale_) TouchFresh();  // a stale subtree knows nothing and is noted by no one
    }
    void TouchFresh();  // the rest of a touch of a fresh pose
    void Moved() {  // its own local pose or parent changed
        transformStamp_ = ++transformChanges_;
        Touch();
    }
    void MovedPosition() {  // only its local position changed
        transformStamp_ = ++transformChanges_;
        TouchPosition();
    }
    static inline std::uint64_t transformChanges_ = 0;  // the last stamp given
    struct WorldPose {
        Quat rotation = kIdentity;
        Vec3 scale{1};
        alignas(16) Mat4 matrix{1};  // the object's second cache line, the position last
    };
    const WorldPose& World() const { return worldStale_ ? Compose() : world_; }
    const WorldPose& Compose() const;  // the stale pose made afresh
    // A stale object's world position, rotation and scale from its parent's world pose.
    Vec3 PositionInParent() const;
    Quat RotationInParent() const;
    Vec3 ScaleInParent() const;
    // The local position and rotation that place this object at a world pose.
    Vec3 LocalPositionOf(Vec3 world) const;
    Quat LocalRotationOf(Quat world) const;

    // What the passes over a crowd read of every object each step (the physics' sync,
    // the ticks) comes first, in as few cache lines as it fits (the object is aligned to
    // one): the chain, the marks of what is known and the world pose, then the local
    // pose. Names, children and components come last.
    GameObject* parent_ = nullptr;
    std::uint64_t transformStamp_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    // The parts of world_ that hold; the matrix (and so every part) while not stale.
    mutable bool worldStale_ = true;
    mutable bool positionKnown_ = false;  // world_.matrix[3]
    mutable bool rotationKnown_ = false;
    mutable bool scaleKnown_ = false;
    mutable bool poseNoted_ = false;  // only ever true while the world pose is fresh
    // Whether inverse_ is that of world_.matrix.
    mutable bool inverseKnown_ = false;
    mutable WorldPose world_;
    Vec3 localPosition_{0};
    Quat localRotation_ = kIdentity;
    Vec3 localScale_{1};
    const PoseSource* poseSource_ = nullptr;
    // The inverse of world_.matrix, made when first asked for after world_ was: children
    // placed in the world (followers, bodies) ask for it every frame.
    mutable Mat4 inverse_{1};
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    Lifetime lifetime_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AttachComponent(std::move(owned));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* child : children_) {
        auto sub = child->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

// An object's world matrix, read again only when something up its chain has moved, and
// whether it only moves (MovesOnly: its products are then sums): for code that applies
// one object's matrix every step, such as a path and the marks that ride it.
class KeptWorld {
public:
    const KeptWorld& Of(const GameObject& o) {
        const std::uint64_t stamp = o.ChainStamp();
        if (&o != object_ || stamp != stamp_) {
            object_ = &o;
            stamp_ = stamp;
            matrix_ = o.localToWorld();
            movesOnly_ = MovesOnly(matrix_);
        }
        return *this;
    }
    const Mat4& matrix() const { return matrix_; }
    bool movesOnly() const { return movesOnly_; }

private:
    const GameObject* object_ = nullptr;
    std::uint64_t stamp_ = 0;
    Mat4 matrix_{1};
    bool movesOnly_ = false;
};

}  // namespace rw
