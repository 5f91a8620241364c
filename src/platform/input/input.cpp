/*
 * Turns queued platform and scripted events into per-frame input state. The Queue methods append
 * to one queue through Push; BeginFrame, hooked to the frame loop by Install, clears the last
 * frame's edges and feeds the queue in order to Apply, so reads stay stable until the next frame.
 * Mouse and touch share one pointer: whichever goes down first owns it until it lifts, and the
 * other's presses and moves are ignored meanwhile. Held state carries over from frame to frame,
 * while presses, releases, motion and scroll last for one.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/runtime.h"

namespace rw {

namespace {
// Indexed by the numeric value of Key, so the order here must match the enum.
constexpr const char* kKeyNames[kKeyCount] = {"Escape", "LeftAlt", "LeftControl"};
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

const char* KeyName(Key key) { return kKeyNames[static_cast<int>(key)]; }

void Input::Install(Runtime& runtime) {
    if (!runtime.HasService<Input>()) runtime.AddService(std::make_shared<Input>());
    Input& in = runtime.Service<Input>();
    // A second call stops here. Were the hooks added twice, the second BeginFrame of a frame would
    // wipe the edges the first had just made.
    if (in.runtime_) return;
    in.runtime_ = &runtime;
    // The service lives as long as the runtime, so the hooks may keep a plain pointer.
    Input* self = &in;
    runtime.beforeFrame().push_back([self] { self->BeginFrame(); });
    runtime.focusHooks().push_back([self](bool focused) {
        // Queued rather than applied at once, so the releases show up as ordinary edges at the
        // next BeginFrame.
        if (!focused) self->QueueReleaseAll();
    });
}

// Before Install there is no runtime to ask, so both sizes fall back to the defaults of Screen.
int Input::screenWidth() const { return runtime_ ? runtime_->screen().width : Screen{}.width; }
int Input::screenHeight() const { return runtime_ ? runtime_->screen().height : Screen{}.height; }

bool Input::MouseButtonDown(MouseButton b) const {
    switch (b) {
        case MouseButton::Primary: return pointerPressed_;
        case MouseButton::Secondary: return secondary_.down;
        case MouseButton::Middle: return middle_.down;
    }
    return false;
}

bool Input::MouseButtonHeld(MouseButton b) const {
    switch (b) {
        case MouseButton::Primary: return pointerHeld_;
        case MouseButton::Secondary: return secondary_.held;
        case MouseButton::Middle: return middle_.held;
    }
    return false;
}

bool Input::MouseButtonUp(MouseButton b) const {
    switch (b) {
        case MouseButton::Primary: return pointerReleased_;
        case MouseButton::Secondary: return secondary_.up;
        case MouseButton::Middle: return middle_.up;
    }
    return false;
}

float Input::Axis(std::string_view name) const {
    if (name == "Mouse X") return motion_.x * kAxisPerPixel;
    // Moving 25 pixels down the screen gives motion_.y = 25 and reads as -2.5.
    if (name == "Mouse Y") return -motion_.y * kAxisPerPixel;  // pixels grow downwards
    if (name == "Mouse ScrollWheel") return scroll_ * kAxisPerNotch;
    // Names already reported are remembered, so code that reads a wrong axis every frame logs it
    // once.
    if (std::find(unknownAxes_.begin(), unknownAxes_.end(), name) == unknownAxes_.end()) {
        unknownAxes_.emplace_back(name);
        log::Error("input: no axis named \"" + std::string(name) + "\" (known: Mouse X, Mouse Y, Mouse ScrollWheel)");
    }
    return 0;
}

// ---- queueing ----

void Input::Push(const Queued& e) {
    queue_.push_back(e);
    if (onQueue) onQueue(e);
}

void Input::QueueMouseButton(MouseButton b, bool down, Vec2 pixel) {
    Push({Queued::Type::MouseButton, static_cast<int>(b), down, 0, pixel});
}
void Input::QueueMouseMove(Vec2 pixel) { Push({Queued::Type::MouseMove, 0, false, 0, pixel}); }
void Input::QueueTouchDown(long long f, Vec2 pixel) { Push({Queued::Type::TouchDown, 0, true, f, pixel}); }
void Input::QueueTouchMove(long long f, Vec2 pixel) { Push({Queued::Type::TouchMove, 0, false, f, pixel}); }
void Input::QueueTouchUp(long long f, Vec2 pixel) { Push({Queued::Type::TouchUp, 0, false, f, pixel}); }
void Input::QueueKey(Key k, bool down) { Push({Queued::Type::Key, Index(k), down}); }
void Input::QueueScroll(float notches) { Push({Queued::Type::Scroll, 0, false, 0, Vec2{0}, notches}); }
void Input::QueueReleaseAll() { Push({Queued::Type::ReleaseAll}); }

// Takes held state only: edges, motion and events still in the queue are left out, which is why it
// belongs between frames.
Input::State Input::Snapshot() const {
    State s;
    s.owner = static_cast<int>(owner_);
    s.finger = ownerFinger_;
    s.pointerHeld = pointerHeld_;
    s.hovering = hovering_;
    s.pointerPosition = pointerPosition_;
    for (int i = 0; i < kKeyCount; ++i) s.keysHeld[i] = keys_[i].held;
    s.secondaryHeld = secondary_.held;
    s.middleHeld = middle_.held;
    return s;
}

void Input::Restore(const State& s) {
    // The numbers are those Snapshot got by casting Owner, so the enum's order matters; any value
    // but 1 or 2 means no owner.
    owner_ = s.owner == 1 ? Owner::Mouse : s.owner == 2 ? Owner::Finger : Owner::None;
    ownerFinger_ = s.finger;
    pointerHeld_ = s.pointerHeld;
    hovering_ = s.hovering;
    pointerPosition_ = s.pointerPosition;
    // Sets held without down, so a key restored as held does not read as newly pressed.
    for (int i = 0; i < kKeyCount; ++i) keys_[i].held = s.keysHeld[i];
    secondary_.held = s.secondaryHeld;
    middle_.held = s.middleHeld;
}

// ---- the frame's edges ----

void Input::BeginFrame() {
    pointerPressed_ = pointerReleased_ = false;
    for (Edge& k : keys_) k.down = k.up = false;
    secondary_.down = secondary_.up = false;
    middle_.down = middle_.up = false;
    motion_ = Vec2{0};
    scroll_ = 0;
    frameEvents_.clear();
    std::vector<Queued> events;
    // Emptying queue_ before applying means an event is applied once, and anything queued from now
    // on waits for the next frame.
    events.swap(queue_);
    for (const Queued& e : events) Apply(e);
}

void Input::PointerDown(Owner owner, long long finger, Vec2 p) {
    owner_ = owner;
    ownerFinger_ = finger;
    pointerPressed_ = true;
    pointerHeld_ = true;
    pointerPosition_ = p;  // a touch lands anywhere: a jump, not motion
    hovering_ = true;
    frameEvents_.push_back({PointerEvent::Kind::Down, p});
}

void Input::PointerMove(Vec2 p) {
    // Adds up over the frame: moves from x = 100 to 110 and then to 105 leave a motion of 5, while
    // frameEvents_ keeps both moves.
    motion_ += p - pointerPosition_;
    pointerPosition_ = p;
    frameEvents_.push_back({PointerEvent::Kind::Move, p});
}

void Input::PointerUp(Vec2 p) {
    // A release away from the last known place first counts as a move, so that the last stretch of
    // a drag is not lost from the motion.
    if (p != pointerPosition_) PointerMove(p);
    // Read before the owner is cleared on the next line.
    const bool wasFinger = owner_ == Owner::Finger;
    owner_ = Owner::None;
    pointerReleased_ = true;
    pointerHeld_ = false;
    // With hovering off, the next mouse move sets the position without counting the jump from the
    // finger as motion. A released mouse goes on hovering.
    if (wasFinger) hovering_ = false;
    frameEvents_.push_back({PointerEvent::Kind::Up, p});
}

void Input::Apply(const Queued& e) {
    using T = Queued::Type;
    switch (e.type) {
        case T::MouseButton: {
            const auto b = static_cast<MouseButton>(e.code);
            if (b == MouseButton::Secondary) {
                // A press and release within one frame leave both down and up set and held false,
                // so a quick click is still seen.
                e.down ? secondary_.Press() : secondary_.Release();
            } else if (b == MouseButton::Middle) {
                e.down ? middle_.Press() : middle_.Release();
            } else if (e.down) {
                if (owner_ == Owner::None) {
                    // A mouse already seen travelled to the new pixel, so that counts as motion;
                    // one not yet seen just appears there.
                    if (hovering_ && e.pixel != pointerPosition_) PointerMove(e.pixel);
                    PointerDown(Owner::Mouse, 0, e.pixel);
                }
            } else if (owner_ == Owner::Mouse) {
                // The release of a press that was ignored because a finger had the pointer ends up
                // here with another owner and does nothing.
                PointerUp(e.pixel);
            }
            break;
        }
        case T::MouseMove:
            // A finger owns the pointer until it lifts; the mouse waits.
            if (owner_ == Owner::Finger) break;
            if (!hovering_) {
                pointerPosition_ = e.pixel;  // first sight of the mouse: no motion yet
                hovering_ = true;
                frameEvents_.push_back({PointerEvent::Kind::Move, e.pixel});
            } else {
                PointerMove(e.pixel);
            }
            break;
        case T::TouchDown:
            // Further fingers are ignored while the pointer is owned, and their moves and lifts
            // fail the id checks below.
            if (owner_ == Owner::None) PointerDown(Owner::Finger, e.finger, e.pixel);
            break;
        case T::TouchMove:
            if (owner_ == Owner::Finger && ownerFinger_ == e.finger) PointerMove(e.pixel);
            break;
        case T::TouchUp:
            if (owner_ == Owner::Finger && ownerFinger_ == e.finger) PointerUp(e.pixel);
            break;
        case T::Key:
            // A repeated down for a key already held makes no new edge, because Press checks held
            // first.
            e.down ? keys_[e.code].Press() : keys_[e.code].Release();
            break;
        case T::Scroll:
            scroll_ += e.amount;
            break;
        case T::ReleaseAll:
            // Released where it stands, so no motion is added. Keys and buttons that are not held
            // get no up edge from Release.
            if (owner_ != Owner::None) PointerUp(pointerPosition_);
            for (Edge& k : keys_) k.Release();
            secondary_.Release();
            middle_.Release();
            break;
    }
}

// ---- scripted source ----

bool ScriptedInput::PointerByName(std::string_view action, Vec2 pixel, std::string* why) {
    // True means the word was known, not that the pointer reacted: a "move" with no "down" before
    // it is queued, then dropped by Apply because no finger owns the pointer.
    if (action == "down") PointerDown(pixel);
    else if (action == "move") PointerMove(pixel);
    else if (action == "up") PointerUp(pixel);
    else {
        if (why) *why = "pointer action \"" + std::string(action) + "\" is not down, move or up";
        return false;
    }
    return true;
}

bool ScriptedInput::KeyByName(std::string_view name, bool down, std::string* why) {
    auto k = KeyFromName(name);
    if (!k) {
        if (why) *why = "no key named \"" + std::string(name) + "\" (known: Escape, LeftAlt, LeftControl)";
        return false;
    }
    down ? KeyDown(*k) : KeyUp(*k);
    return true;
}

}  // namespace rw
