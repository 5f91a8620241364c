/*
 * Keeps a distance along a spline and turns it into a pose for the object it sits on. A tick turns
 * speed and frame time into a step; Advance brings the distance into the clip range, moves it,
 * applies the end behaviour, places the object and last reports a turn. The setters place the
 * object at once instead of waiting for a tick.
 */
#include "platform/path/path_follower.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

namespace rw {

Spline* PathFollower::NoSpline() {
    if (!warnedNoSpline_) log::Error("path follower on \"" + gameObject().name() + "\" has no spline");
    warnedNoSpline_ = true;
    return nullptr;
}

// A NaN clip bound means that end of the spline, and bounds given in reverse are swapped: on a
// length of 10, clipStart 8 and clipEnd 3 give 3 to 8. Without a spline both come out 0.
void PathFollower::ClipRange(const Spline* s, float& from, float& to) const {
    float length = s ? s->Length() : 0;
    float a = std::isnan(clipStart) ? 0 : std::clamp(clipStart, 0.0f, length);
    float b = std::isnan(clipEnd) ? length : std::clamp(clipEnd, 0.0f, length);
    from = std::min(a, b);
    to = std::max(a, b);
}

float PathFollower::clipFrom() const {
    float from, to;
    ClipRange(spline.get(), from, to);
    return from;
}

float PathFollower::clipTo() const {
    float from, to;
    ClipRange(spline.get(), from, to);
    return to;
}

void PathFollower::OnCreate() {
    direction_ = startDirection;
    distance_ = std::isnan(startDistance) ? 0 : startDistance;
    // Without a spline the range is 0 to 0, so clamping now would lose the start distance.
    if (!spline) return;  // content may hand the spline over later and call SetDistance
    distance_ = std::clamp(distance_, clipFrom(), clipTo());
    Place();
}

void PathFollower::SetDistance(float d) {
    if (std::isnan(d)) {
        log::Error("path follower on \"" + gameObject().name() + "\": distance is not a number");
        return;
    }
    distance_ = std::clamp(d, clipFrom(), clipTo());
    Place();
}

// A fraction of the whole spline, not of the clip range: a clip of 2 to 8 on a length of 10 runs
// from 0.2 to 0.8.
float PathFollower::percent() const {
    const Spline* s = spline.get();
    return s && s->Length() > 0 ? distance_ / s->Length() : 0;
}

void PathFollower::SetPercent(float fraction) {
    const Spline* s = spline.get();
    SetDistance(fraction * (s ? s->Length() : 0));
}

void PathFollower::SetDirection(Direction d) {
    if (d == direction_) return;
    direction_ = d;
    Place();
    Notify();
}

bool PathFollower::atEnd() const {
    return direction_ == Direction::Forward ? distance_ >= clipTo() : distance_ <= clipFrom();
}

Vec3 PathFollower::travelDirection() const {
    const Spline* s = spline.get();
    if (!s) return gameObject().forward();
    Vec3 t = s->TangentAt(distance_);
    return direction_ == Direction::Forward ? t : -t;
}

void PathFollower::AddDirectionListener(Component& owner, DirectionListener listener) {
    if (!listener) return;
    listeners_.push_back(Listener{owner.lifetime().Watch(), std::move(listener)});
}

void PathFollower::Notify() {
    std::erase_if(listeners_, [](const Listener& l) { return l.alive.expired(); });
    // A listener may add listeners or turn the follower again; call a copy.
    auto calls = listeners_;
    // Checked again before each call, since an earlier listener may have destroyed a later one's
    // owner.
    for (auto& l : calls)
        if (!l.alive.expired()) l.call(direction_);
}

void PathFollower::Place() {
    if (Spline* s = UsableSpline()) PlaceOn(*s);
}

void PathFollower::PlaceOn(const Spline& s) {
    SplinePoint p = s.Evaluate(distance_, placeHint_);
    GameObject& o = gameObject();
    switch (facing) {
        case Facing::Travel:
            o.SetPositionAndRotation(p.position, LookRotation(direction_ == Direction::Forward ? p.tangent : -p.tangent));
            break;
        case Facing::Path:
            o.SetPositionAndRotation(p.position, LookRotation(p.tangent));
            break;
        case Facing::None:
            o.SetPosition(p.position);
            break;
    }
}

void PathFollower::Tick() {
    if (!follow) return;
    Advance((speed >= 0 ? speed : BadSpeed()) * time().deltaTime);
}

float PathFollower::BadSpeed() {
    if (!warnedSpeed_) log::Error("path follower on \"" + gameObject().name() + "\": speed must not be below 0");
    warnedSpeed_ = true;
    return 0;
}

void PathFollower::Advance(float delta) {
    // The spline's handle is read once a step: a read checks that it still lives.
    Spline* s = UsableSpline();
    if (!s) return;
    float a, b;
    ClipRange(s, a, b);
    const float range = b - a;
    const float d = std::clamp(distance_, a, b);
    // Written as a negated test so that a NaN delta also lands here and cannot reach the distance.
    if (range <= 0 || !(delta > 0)) {
        distance_ = d;
        PlaceOn(*s);
        return;
    }
    bool forward = direction_ == Direction::Forward;
    // Distance travelled from the end this run started at; double keeps long
    // ping-pong folds from losing the fraction.
    double x = (forward ? d - a : b - d) + static_cast<double>(delta);
    bool flipped = false;
    if (x > range) {
        switch (endBehaviour) {
            case EndBehaviour::Stop:
                x = range;
                break;
            case EndBehaviour::Loop:
                x = std::fmod(x, static_cast<double>(range));
                break;
            // Each whole range travelled is one turn, and only an odd count leaves the direction
            // reversed. On 0 to 10, going forward from 8 by 5 gives x = 13: one fold, 3 left, so
            // the follower ends at 10 - 3 = 7, heading back.
            case EndBehaviour::PingPong: {
                double folds = std::floor(x / range);
                x -= folds * range;
                if (std::fmod(folds, 2.0) == 1.0) {
                    forward = !forward;
                    flipped = true;
                }
                break;
            }
        }
    }
    const float travelled = static_cast<float>(x);
    distance_ = forward ? a + travelled : b - travelled;
    // The direction is stored before placing, because Facing::Travel reads it, and listeners run
    // last so that they see the new distance and pose.
    if (flipped) direction_ = forward ? Direction::Forward : Direction::Backward;
    PlaceOn(*s);
    if (flipped) Notify();
}

}  // namespace rw
