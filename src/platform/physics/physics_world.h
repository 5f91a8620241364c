#pragma once
// One Bullet dynamics world per scene. Each fixed step it takes the transforms that
// game code set, steps the world, writes the new poses of dynamic bodies back to their
// objects and reports trigger entries and contact begins, once per new pair of
// colliders, to the components of each collider's object and of its body's object.
// A contact needs a dynamic body on one side; a trigger entry needs a body of either
// kind on one side. Rays find the nearest enabled collider.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/camera.h"
#include "platform/scene.h"

namespace rw {

class Collider;
class RigidBody;
class Runtime;

struct RaycastHit {
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  // the body the collider belongs to, if any
    Vec3 point{0};
    Vec3 normal{0};                  // unit length, facing the ray's origin
    float distance = 0;              // from the ray's origin to the point
    GameObject& gameObject() const;  // the collider's own object
};

// What a Bullet collision object stands for: a body's solid shape (collider empty, the
// hit child names the collider) or one collider with an object of its own (static, or
// a trigger riding on a body).
struct PhysicsProxy {
    RigidBody* body = nullptr;
    Collider* collider = nullptr;
    int layer = 0;  // of the object that placed it in the world, when it was placed
};

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    // The nearest enabled collider along the ray within maxDistance. Triggers are hit
    // unless hitTriggers is false: the game's rays (taps on flowers, the water beam)
    // go through every collider there is.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                      bool hitTriggers = true);
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, bool hitTriggers = true);

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g);

    // Whether colliders on layers a and b meet (both ways; every pair does at first).
    // A body's solid colliders meet by its own object's layer, any other collider by
    // its object's. Rays see every layer.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersMeet(int a, int b) const;

    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }

private:
    friend class RigidBody;
    friend class Collider;
    struct Bullet;

    // A pair of colliders in touch; a has the lower serial.
    struct Touch {
        std::uint64_t key;
        Collider* a;
        Collider* b;
        bool touching;
    };

    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void NotePending(RigidBody& b);  // it has accelerations to apply at the next step
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);

    static Collider* Resolve(const PhysicsProxy& p, int child);
    static std::uint64_t PairKey(const Collider& a, const Collider& b);
    RigidBody* FindOwner(const Collider& c) const;
    void Attach(Collider& c);
    void Detach(Collider& c);
    void AddOwnObject(Collider& c);
    void TakeOutOfWorld(RigidBody& b);
    static bool NeedsAttaching(const Collider& c, const GameObject& o, const RigidBody* owner);
    static bool Unchanged(const Collider& c);
    void CheckCollider(Collider& c);
    void Rebuild(RigidBody& b);
    void SyncPose(RigidBody& b, std::uint64_t stamp);
    void PlaceTriggers(RigidBody& b);  // for a body with triggers
    void GravityChanged();             // a body's gravity may have changed
    // Brings Bullet up to date with the scene: new and changed colliders, transforms
    // that game code set. Runs before every step and every ray.
    void Sync();
    void WriteBack(float dt);
    void FindTouches();
    void Notify(Collider& self, Collider& other, bool trigger);

    std::array<std::uint32_t, GameObject::kLayers> meets_;  // bit b of meets_[a]: a meets b
    std::unique_ptr<Bullet> bt_;
    Vec3 gravity_{0, -9.81f, 0};
    std::vector<RigidBody*> bodies_;     // live, in the order they came
    std::vector<RigidBody*> pending_;    // of them, those given accelerations since the last step
    std::vector<Collider*> colliders_;   // live, in the order they came
    std::vector<Touch> touching_;        // sorted by key
    std::vector<Touch> scratch_, next_, began_;
    std::vector<const GameObject*> noted_;  // statics checked this step, to note once all are
    std::uint32_t nextSerial_ = 0;
    bool pendingAttach_ = false;
    bool aabbStale_ = false;
};

// Adds the physics world factory, so that every scene gets a fresh world (and the
// current scene too, if it has none).
void InstallPhysics(Runtime& runtime);

}  // namespace rw
