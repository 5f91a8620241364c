/*
 * Runs tweens from a pool of reusable slots. The makers take a slot through Add and fill in its
 * start and target; the handle they return holds an index and a generation, which Get checks on
 * each use. Animate steps the live slots, writes to the object through Apply and frees a finished
 * slot before its completion callback runs. Callbacks may re-enter the system, so a pointer into
 * the slot vector must not be used after one without looking it up again.
 */
#include "platform/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>  // tweeny's headers use the fixed-width types without including it
#include <string>

#include <tweeny/tweeny.h>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

float EaseValue(Ease ease, float t) {
    t = Clamp01(t);
    // The unit form (0 to 1) of each curve: tweeny's in-bounce and in-out-bounce
    // scale by the end value rather than the span, so from anything but 0 they miss
    // (in-out-bounce from 2 to 4 ends at 5). We scale the fraction ourselves.
    using tweeny::easing;
    switch (ease) {
        case Ease::Linear: return easing::linear.run(t, 0.0f, 1.0f);
        case Ease::InQuad: return easing::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad: return easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad: return easing::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce: return easing::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce: return easing::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce: return easing::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // An Ease outside the listed values falls back to linear.
    return t;
}

// ---- handle ----

bool TweenHandle::active() const {
    // The watcher is tested before owner_ is touched, since a handle can outlive the system that
    // made it.
    if (ownerAlive_.expired()) return false;
    return owner_->Get(index_, generation_) != nullptr;
}

void TweenHandle::Cancel() {
    if (ownerAlive_.expired()) return;
    if (owner_->Get(index_, generation_)) owner_->Free(index_);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (!ownerAlive_.expired())
        if (auto* t = owner_->Get(index_, generation_)) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (!ownerAlive_.expired())
        if (auto* t = owner_->Get(index_, generation_)) t->onComplete = std::move(callback);
    return *this;
}

// ---- system ----

Tweens::Tweens(Scene& scene) : scene_(&scene) {}

void InstallTweens(Runtime& runtime) {
    runtime.AddSystemFactory([](Scene& scene) { return std::make_unique<Tweens>(scene); });
}

Tweens::Tween* Tweens::Get(std::uint32_t index, std::uint32_t generation) {
    if (index >= tweens_.size()) return nullptr;
    Tween& t = tweens_[index];
    // Free raises the generation, so a handle made at generation 3 finds nothing once the slot is
    // at 4, even when a new tween lives there.
    return t.live && t.generation == generation ? &t : nullptr;
}

// The slot must be live: freeing it twice would list the index twice and later hand one slot to
// two tweens.
void Tweens::Free(std::uint32_t index) {
    Tween& t = tweens_[index];
    t.live = false;
    ++t.generation;
    t.object = nullptr;
    t.objectAlive = {};
    t.onComplete = nullptr;
    t.onUpdate = nullptr;
    free_.push_back(index);
    --active_;
}

TweenHandle Tweens::Add(GameObject& object, Kind kind, float seconds) {
    // NaN needs the isfinite test, as it would pass the sign check and then never count as
    // finished. A bad duration still makes a tween: it jumps to its target on its first step and
    // completes normally.
    if (!std::isfinite(seconds) || seconds < 0) {
        log::Error("tween on \"" + object.name() + "\": duration must be 0 or more seconds, got " +
                   std::to_string(seconds));
        seconds = 0;
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(tweens_.size());
        // Growing the vector can move the slots, so a Tween reference taken before this call is no
        // longer valid.
        tweens_.emplace_back();
    }
    Tween& t = tweens_[index];
    // Carried across the reset below; starting again from 0 would let old handles match the new
    // tween.
    std::uint32_t generation = t.generation;
    t = Tween{};
    t.generation = generation;
    t.live = true;
    t.kind = kind;
    t.object = &object;
    t.objectAlive = object.lifetime().Watch();
    t.duration = seconds;
    // Animate skips a tween stamped with the current frame, which delays its first step to the
    // next one.
    t.madeInFrame = scene_->runtime().time().frameCount;
    ++active_;

    TweenHandle h;
    h.owner_ = this;
    h.ownerAlive_ = lifetime_.Watch();
    h.index_ = index;
    h.generation_ = generation;
    return h;
}

TweenHandle Tweens::MoveY(GameObject& object, float worldY, float seconds) {
    TweenHandle h = Add(object, Kind::MoveY, seconds);
    Tween& t = tweens_[h.index_];
    t.from.x = object.position().y;
    t.to.x = worldY;
    return h;
}

TweenHandle Tweens::Move(GameObject& object, Vec3 world, float seconds) {
    TweenHandle h = Add(object, Kind::Move, seconds);
    Tween& t = tweens_[h.index_];
    t.from = object.position();
    t.to = world;
    return h;
}

TweenHandle Tweens::Rotate(GameObject& object, Vec3 axisVector, float degrees, float seconds, Space space) {
    // Written as a negated comparison so that a NaN length is rejected too. The empty handle
    // returned here can still be chained, with no effect.
    if (!(glm::length(axisVector) > 1e-6f) || !std::isfinite(degrees)) {
        log::Error("rotate tween on \"" + object.name() + "\": needs a non-zero axis and a finite angle");
        return {};
    }
    TweenHandle h = Add(object, space == Space::World ? Kind::RotateWorld : Kind::RotateSelf, seconds);
    Tween& t = tweens_[h.index_];
    t.axis = glm::normalize(axisVector);
    t.degrees = degrees;
    // Read in the same space that Apply writes, world or local.
    t.fromRotation = space == Space::World ? object.rotation() : object.localRotation();
    return h;
}

TweenHandle Tweens::ScaleTo(GameObject& object, Vec3 localScale, float seconds) {
    TweenHandle h = Add(object, Kind::Scale, seconds);
    Tween& t = tweens_[h.index_];
    t.from = object.localScale();
    t.to = localScale;
    return h;
}

TweenHandle Tweens::Value(GameObject& object, float from, float to, float seconds,
                          std::function<void(float)> onUpdate) {
    if (!onUpdate) {
        log::Error("value tween on \"" + object.name() + "\": needs an update function");
        return {};
    }
    TweenHandle h = Add(object, Kind::Value, seconds);
    Tween& t = tweens_[h.index_];
    t.from.x = from;
    t.to.x = to;
    t.onUpdate = std::move(onUpdate);
    return h;
}

void Tweens::CancelAll(const GameObject& object) {
    for (std::uint32_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i].live && tweens_[i].object == &object) Free(i);
}

namespace {

// Destroyed, or inside a tree that is being destroyed this frame.
bool Doomed(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->destroyed()) return true;
    return false;
}

}  // namespace

void Tweens::Apply(Tween& t, float e, bool last) {
    GameObject& o = *t.object;
    switch (t.kind) {
        case Kind::MoveY: {
            Vec3 p = o.position();
            // The last step assigns the target because from + (to - from) can miss it by a
            // rounding error.
            p.y = last ? t.to.x : t.from.x + (t.to.x - t.from.x) * e;
            o.SetPosition(p);
            break;
        }
        case Kind::Move:
            o.SetPosition(last ? t.to : LerpUnclamped(t.from, t.to, e));
            break;
        case Kind::RotateWorld:
            // The turn is on the left for a world axis and on the right for the object's own. Each
            // step starts again from fromRotation, so errors don't build up. Scaling the angle
            // keeps full turns: 360 degrees at e = 0.5 gives 180.
            o.SetRotation(AngleAxisDegrees(t.degrees * e, t.axis) * t.fromRotation);
            break;
        case Kind::RotateSelf:
            o.SetLocalRotation(t.fromRotation * AngleAxisDegrees(t.degrees * e, t.axis));
            break;
        case Kind::Scale:
            o.SetLocalScale(last ? t.to : LerpUnclamped(t.from, t.to, e));
            break;
        case Kind::Value:
            break;  // handed out by Animate, which may call back into this system
    }
}

void Tweens::Animate(float dt) {
    const long long frame = scene_->runtime().time().frameCount;
    // Index loop: callbacks may add tweens (growing the vector) or cancel any.
    for (std::uint32_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = &tweens_[i];
        if (!t->live || t->madeInFrame == frame) continue;
        // The watcher comes first, because the object pointer may dangle once it has expired.
        if (t->objectAlive.expired() || Doomed(*t->object)) {
            Free(i);
            continue;
        }
        t->elapsed += dt;
        // A duration of 0.05 with steps of 0.02 ends on the third, at 0.06. A duration of 0 ends
        // at once, so the division below is not reached.
        const bool last = t->elapsed >= t->duration;
        const float e = last ? 1.0f : EaseValue(t->ease, t->elapsed / t->duration);
        Apply(*t, e, last);
        if (t->kind == Kind::Value) {
            const float v = last ? t->to.x : t->from.x + (t->to.x - t->from.x) * e;
            const std::uint32_t generation = t->generation;
            // Moved out of the slot so that a callback that cancels its own tween doesn't destroy
            // the function while it runs.
            auto update = std::move(t->onUpdate);
            update(v);
            // The callback may have grown the vector or freed this slot, so the old pointer can't
            // be used.
            t = Get(i, generation);
            if (!t) continue;  // cancelled by its own update
            t->onUpdate = std::move(update);
            if (t->objectAlive.expired() || Doomed(*t->object)) {
                Free(i);  // its update destroyed the object: no completion
                continue;
            }
        }
        if (last) {
            // Taken out first because Free clears it. With the slot already free, the callback
            // sees an inactive handle and may start a tween that reuses the slot.
            auto done = std::move(t->onComplete);
            Free(i);
            if (done) done();
        }
    }
}

}  // namespace rw
