#pragma once
// Carries its object along a Spline at `speed` units per second of scaled frame time,
// moving in the frame tick (so components created after the follower, like the
// character placing its chased point, see this frame's position).
//
// The object faces its direction of travel by default: running backwards turns it
// round, so marks that travel with it swap sides (an orc mirrors its lane fraction
// on each reversal for that reason).
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/path/spline.h"

namespace rw {

class PathFollower : public Component {
public:
    enum class Direction { Forward, Backward };
    // What happens at the end of the clip range it runs towards.
    enum class EndBehaviour {
        Stop,      // stays at the end (following stays on; reversing moves it away again)
        Loop,      // jumps to the other end and runs on in the same direction
        PingPong,  // turns round and runs back
    };
    enum class Facing {
        Travel,  // forward axis along the direction of travel
        Path,    // forward axis along the path's own forward, whichever way it runs
        None,    // rotation left alone
    };
    static constexpr float kPathEnd = std::numeric_limits<float>::infinity();

    // Tuning, set on the template.
    Ref<Spline> spline;
    float speed = 1;              // units per second, not below 0
    bool follow = true;           // following on or off
    EndBehaviour endBehaviour = EndBehaviour::Stop;
    Facing facing = Facing::Travel;
    float startDistance = 0;      // where it stands when created
    Direction startDirection = Direction::Forward;
    // The stretch of the path it runs within, as distances from the path's start;
    // clamped onto the path, so kPathEnd means "to the end".
    float clipStart = 0;
    float clipEnd = kPathEnd;

    Direction direction() const { return direction_; }
    // Turns it round now (a change notifies the direction listeners).
    void SetDirection(Direction d);
    void Reverse() { SetDirection(direction_ == Direction::Forward ? Direction::Backward : Direction::Forward); }

    float distance() const { return distance_; }
    // Moves it there at once, clamped into the clip range.
    void SetDistance(float distance);
    // The same as fractions of the path's length (0 start, 1 end).
    float percent() const;
    void SetPercent(float fraction);

    // The clip range in distances on the current path (start <= end).
    float clipFrom() const;
    float clipTo() const;
    // True when it stands at the end it runs towards (only Stop ever rests there).
    bool atEnd() const;
    // World direction of travel at its distance.
    Vec3 travelDirection() const;

    // Called with the new direction at every reversal, by ping-pong or SetDirection,
    // while `owner` lives.
    using DirectionListener = std::function<void(Direction)>;
    void AddDirectionListener(Component& owner, DirectionListener listener);

    // Puts the object on the path at its distance now.
    void Place();

    void OnCreate() override;
    void Tick() override;

    // Moves by `delta` units of travel (what Tick does with speed × deltaTime).
    void Advance(float delta);

private:
    struct Listener {
        Watcher alive;
        DirectionListener call;
    };
    // The spline when it has a length to run along; asked every step, so inline.
    Spline* UsableSpline() {
        Spline* s = spline.get();
        if (!s) return NoSpline();
        // An empty path has already said so when its points were set.
        return s->Length() > 0 ? s : nullptr;
    }
    Spline* NoSpline();  // says so, once
    float BadSpeed();    // says so, once; 0 stands in
    void ClipRange(const Spline* s, float& from, float& to) const;  // clipFrom and clipTo on s
    void PlaceOn(const Spline& s);  // Place on a usable spline
    void Notify();

    float distance_ = 0;
    Direction direction_ = Direction::Forward;
    std::vector<Listener> listeners_;
    bool warnedNoSpline_ = false;
    bool warnedSpeed_ = false;
    std::size_t placeHint_ = 0;  // where Place last looked in the path's table
};

}  // namespace rw
