#pragma once
// Tweens: a scene object's height, rotation or scale driven to a value over scaled
// seconds with an easing curve (tweeny's), stepped once a frame after the timed
// routines.
//
// Rules every caller can rely on:
// - Start values are read when the tween is made; the first step is in the next
//   frame's tween stage, so a one-second tween made at time t ends at t + 1.
// - The last step writes the target itself (a scale tween ends exactly on it), then
//   calls the completion callback once. A callback may start further tweens; they
//   take their first step in the next frame.
// - A tween whose object is destroyed (or lies under an object being destroyed)
//   stops without calling back, from the frame of the Destroy call on. Deactivated
//   objects keep tweening: pooled or hidden objects (a closed shop's podium) carry on
//   where they are, and their callbacks still run.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace rw {

class Runtime;

enum class Ease {
    Linear,  // no easing
    InQuad,
    OutQuad,
    InOutQuad,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased fraction at `t` (0..1, clamped), from tweeny's curves.
float EaseValue(Ease ease, float t);

class Tweens;

// Refers to one tween; empty or finished handles do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    bool active() const;
    // Stops it where it is, without calling back.
    void Cancel();
    TweenHandle& SetEase(Ease ease);
    TweenHandle& OnComplete(std::function<void()> callback);

private:
    friend class Tweens;
    Tweens* owner_ = nullptr;
    Watcher ownerAlive_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class Tweens : public SceneSystem {
public:
    enum class Space { World, Self };

    explicit Tweens(Scene& scene);

    // World height (Y) to `worldY`; x and z are left to whoever else moves it.
    TweenHandle MoveY(GameObject& object, float worldY, float seconds);
    // World position to `world`.
    TweenHandle Move(GameObject& object, Vec3 world, float seconds);
    // Turns by `degrees` about `axis` through the object's own position: a world
    // axis (Space::World) or one of its own (Space::Self).
    TweenHandle Rotate(GameObject& object, Vec3 axis, float degrees, float seconds, Space space = Space::World);
    // Local scale to `localScale`.
    TweenHandle ScaleTo(GameObject& object, Vec3 localScale, float seconds);
    // A value from `from` to `to` handed to `onUpdate` each step; lives as long as
    // `object` does.
    TweenHandle Value(GameObject& object, float from, float to, float seconds, std::function<void(float)> onUpdate);

    // Stops every tween of the object without calling back.
    void CancelAll(const GameObject& object);
    std::size_t activeCount() const { return active_; }

    void Animate(float dt) override;

    Lifetime& lifetime() { return lifetime_; }

private:
    friend class TweenHandle;
    enum class Kind { MoveY, Move, RotateWorld, RotateSelf, Scale, Value };
    struct Tween {
        Kind kind = Kind::Value;
        bool live = false;
        std::uint32_t generation = 0;
        GameObject* object = nullptr;
        Watcher objectAlive;
        Ease ease = Ease::Linear;
        float duration = 0;
        float elapsed = 0;
        long long madeInFrame = 0;
        Vec3 from{0}, to{0};       // MoveY and Value use x only
        Quat fromRotation = kIdentity;
        Vec3 axis = axis::up;      // rotations
        float degrees = 0;
        std::function<void()> onComplete;
        std::function<void(float)> onUpdate;
    };

    TweenHandle Add(GameObject& object, Kind kind, float seconds);
    Tween* Get(std::uint32_t index, std::uint32_t generation);
    void Free(std::uint32_t index);
    static void Apply(Tween& tween, float eased, bool last);

    Scene* scene_;
    std::vector<Tween> tweens_;
    std::vector<std::uint32_t> free_;
    std::size_t active_ = 0;
    Lifetime lifetime_;
};

// Gives every scene made by this runtime its Tweens.
void InstallTweens(Runtime& runtime);

}  // namespace rw
