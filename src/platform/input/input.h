#pragma once
// Input: the primary pointer (the left mouse button or the first finger on the
// screen), a few keys, the middle mouse button and the mouse axes. Platform events
// and scripted ones are queued here by the same methods; at the start of every
// frame the queue becomes this frame's edges.
//
// Installed once at start-up (InstallRuntimeServices); reached as runtime.Service<Input>().
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace rw {

class Runtime;

enum class Key { Escape, LeftAlt, LeftControl };
inline constexpr int kKeyCount = 3;
// "Escape", "LeftAlt", "LeftControl"; nullopt for any other name.
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key key);

// As the usual numbering: 0 primary, 1 secondary, 2 middle. Reading Primary reads
// the pointer, so a finger counts as well as the mouse.
enum class MouseButton { Primary = 0, Secondary = 1, Middle = 2 };

// One change of the pointer within a frame, in the order it happened; the widgets
// replay them so that a tap shorter than a frame still lands where it was made.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    Vec2 position;  // pixels from the left and top
};

class Input {
public:
    // Axes scale pixel motion the way engines usually do, so that tuned speeds
    // carry over: 0.1 per pixel, "Mouse Y" positive upwards; 0.1 per wheel notch,
    // positive away from the player.
    static constexpr float kAxisPerPixel = 0.1f;
    static constexpr float kAxisPerNotch = 0.1f;

    // Adds the service and hooks it to the frame loop: edges at the start of each
    // frame, everything released when the application loses focus. Safe to call again.
    static void Install(Runtime& runtime);
    bool installed() const { return runtime_ != nullptr; }

    // ---- reads, stable for the whole frame ----
    bool PointerPressed() const { return pointerPressed_; }    // went down this frame
    bool PointerHeld() const { return pointerHeld_; }          // down at the end of step 1
    bool PointerReleased() const { return pointerReleased_; }  // went up this frame
    Vec2 pointerPosition() const { return pointerPosition_; }
    // Whether the pointer is over the screen at all: a mouse that has moved in the
    // window, or a finger that is down. A lifted finger hovers over nothing.
    bool pointerHovering() const { return hovering_; }
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    int screenWidth() const;
    int screenHeight() const;

    bool KeyDown(Key k) const { return keys_[Index(k)].down; }
    bool KeyHeld(Key k) const { return keys_[Index(k)].held; }
    bool KeyUp(Key k) const { return keys_[Index(k)].up; }

    bool MouseButtonDown(MouseButton b) const;
    bool MouseButtonHeld(MouseButton b) const;
    bool MouseButtonUp(MouseButton b) const;

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel"; any other name logs one error line
    // (once per name) and reads 0.
    float Axis(std::string_view name) const;

    // ---- the one way in: platform translators and scripts queue here ----
    void QueueMouseButton(MouseButton b, bool down, Vec2 pixel);
    void QueueMouseMove(Vec2 pixel);
    void QueueTouchDown(long long finger, Vec2 pixel);
    void QueueTouchMove(long long finger, Vec2 pixel);
    void QueueTouchUp(long long finger, Vec2 pixel);
    void QueueKey(Key k, bool down);
    void QueueScroll(float notches);
    // Lets go of everything held (focus lost: the matching releases may never come).
    void QueueReleaseAll();

    // Step 1 of the frame loop: the queued events become this frame's edges.
    void BeginFrame();

    // What is held and where the pointer is, between frames: a replay that starts
    // mid-session starts from it.
    struct State {
        int owner = 0;  // 0 none, 1 the mouse, 2 a finger
        long long finger = 0;
        bool pointerHeld = false, hovering = false;
        Vec2 pointerPosition{0};
        bool keysHeld[kKeyCount] = {};
        bool secondaryHeld = false, middleHeld = false;
    };
    State Snapshot() const;
    void Restore(const State& state);

    // One event as it was queued, whoever queued it.
    struct Queued {
        enum class Type { MouseButton, MouseMove, TouchDown, TouchMove, TouchUp, Key, Scroll, ReleaseAll };
        Type type;
        int code = 0;          // mouse button or key
        bool down = false;
        long long finger = 0;
        Vec2 pixel{0};
        float amount = 0;
    };
    // Sees every event as it is queued, the platform's and the scripts' alike, so
    // that a recording of a session holds the same whichever way it was played.
    std::function<void(const Queued&)> onQueue;

private:
    void Push(const Queued& e);
    struct Edge {
        bool down = false, held = false, up = false;
        void Press() {
            if (!held) down = true;
            held = true;
        }
        void Release() {
            if (held) up = true;
            held = false;
        }
    };
    enum class Owner { None, Mouse, Finger };

    static int Index(Key k) { return static_cast<int>(k); }
    void Apply(const Queued& e);
    void PointerDown(Owner owner, long long finger, Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p);

    Runtime* runtime_ = nullptr;
    std::vector<Queued> queue_;
    std::vector<PointerEvent> frameEvents_;

    Owner owner_ = Owner::None;
    long long ownerFinger_ = 0;
    bool pointerPressed_ = false;
    bool pointerHeld_ = false;
    bool pointerReleased_ = false;
    Vec2 pointerPosition_{0};
    bool hovering_ = false;
    Vec2 motion_{0};  // pixels this frame
    float scroll_ = 0;  // notches this frame
    Edge keys_[kKeyCount];
    Edge secondary_, middle_;
    mutable std::vector<std::string> unknownAxes_;
};

// The scripted input source of tests and --script: a finger and keys driven by
// calls, queued exactly as the platform's own events are.
class ScriptedInput {
public:
    static constexpr long long kFinger = 1000;  // clear of real finger ids

    explicit ScriptedInput(Input& input) : input_(&input) {}
    void PointerDown(Vec2 pixel) { input_->QueueTouchDown(kFinger, pixel); }
    void PointerMove(Vec2 pixel) { input_->QueueTouchMove(kFinger, pixel); }
    void PointerUp(Vec2 pixel) { input_->QueueTouchUp(kFinger, pixel); }
    void KeyDown(Key k) { input_->QueueKey(k, true); }
    void KeyUp(Key k) { input_->QueueKey(k, false); }
    void Scroll(float notches) { input_->QueueScroll(notches); }
    void MiddleButton(bool down, Vec2 pixel) { input_->QueueMouseButton(MouseButton::Middle, down, pixel); }
    // By name, as scripts give them: "down", "move", "up"; key names as KeyFromName.
    // False, with the reason in `why`, for a name it does not know.
    bool PointerByName(std::string_view action, Vec2 pixel, std::string* why = nullptr);
    bool KeyByName(std::string_view name, bool down, std::string* why = nullptr);

private:
    Input* input_;
};

}  // namespace rw
