/*
 * Turns SDL events into calls on the Input queue, with positions converted to its screen
 * coordinates. ConnectSdlInput installs a sink on the window that sends each event through the
 * guarded FeedSdlEvent, which drops mouse events close to a touch and passes the rest to the plain
 * overload for translation. The guard's finger count and last touch time live in the sink between
 * events.
 */
#include "backends/sdl_input.h"

#include "backends/window_backend.h"

#include <optional>

#include "platform/input/input.h"

namespace rw {

namespace {

// The keyboard keys are matched by scancode, their physical place, so the layout does not matter;
// keys not listed give nullopt and are ignored.
std::optional<Key> KeyOf(const SDL_Keysym& k) {
    switch (k.scancode) {
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        default: break;
    }
    if (k.sym == SDLK_AC_BACK) return Key::Escape;  // the phone's back button
    return std::nullopt;
}

std::optional<MouseButton> ButtonOf(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Primary;
        case SDL_BUTTON_RIGHT: return MouseButton::Secondary;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

}  // namespace

void FeedSdlEvent(const SDL_Event& e, Input& input, int windowW, int windowH) {
    // A window size of zero or less counts as 1, which avoids a division by zero.
    const float w = windowW > 0 ? static_cast<float>(windowW) : 1.0f;
    const float h = windowH > 0 ? static_cast<float>(windowH) : 1.0f;
    // With a 1920x1080 screen and a 960x540 window the factor is 2 on both axes, so a click at
    // (100, 50) lands at (200, 100).
    const Vec2 perWindowUnit{input.screenWidth() / w, input.screenHeight() / h};
    auto fromWindow = [&](float x, float y) { return Vec2{x, y} * perWindowUnit; };
    // SDL gives finger positions as fractions of the window, so the window's size plays no part: x
    // = 0.5 on a 1920-wide screen is 960.
    auto fromNormalised = [&](float x, float y) {
        return Vec2{x * input.screenWidth(), y * input.screenHeight()};
    };

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can make mouse events out of touches; the finger event already reports the same
            // contact, so taking both would count it twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            auto b = ButtonOf(e.button.button);
            if (!b) return;
            input.QueueMouseButton(*b, e.type == SDL_MOUSEBUTTONDOWN,
                                   fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            input.QueueMouseMove(fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            float y = e.wheel.preciseY;
            // SDL reports a flipped wheel with the sign reversed; negating it gives one direction
            // for all settings.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            input.QueueScroll(y);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: a touch that SDL made from the mouse, which arrives as a mouse
            // event too.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const Vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
            const long long finger = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) input.QueueTouchDown(finger, p);
            else if (e.type == SDL_FINGERMOTION) input.QueueTouchMove(finger, p);
            else input.QueueTouchUp(finger, p);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key makes SDL repeat the key-down; only the real press and release are
            // queued.
            if (e.key.repeat) return;
            if (auto k = KeyOf(e.key.keysym)) input.QueueKey(*k, e.type == SDL_KEYDOWN);
            return;
        }
        default:
            return;
    }
}

void FeedSdlEvent(const SDL_Event& e, Input& input, int windowW, int windowH, TouchMouseGuard& guard) {
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (e.type == SDL_FINGERDOWN) ++guard.fingersDown;
            // Stops at zero, so a release whose press was not seen cannot make the count negative.
            if (e.type == SDL_FINGERUP && guard.fingersDown > 0) --guard.fingersDown;
            guard.touched = true;
            guard.lastTouchMs = e.tfinger.timestamp;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            const Uint32 at = e.type == SDL_MOUSEMOTION ? e.motion.timestamp : e.button.timestamp;
            // Until a first touch sets touched, lastTouchMs means nothing and the mouse must not
            // be held back by it.
            const bool afterTouch = guard.touched && at - guard.lastTouchMs < TouchMouseGuard::kQuietMs;
            // Mouse buttons and motion are dropped while a finger is down and for less than
            // kQuietMs after the last finger event; the wheel is not held back.
            if (guard.fingersDown > 0 || afterTouch) return;
            break;
        }
        default:
            break;
    }
    FeedSdlEvent(e, input, windowW, windowH);
}

void ConnectSdlInput(WindowBackend& window, Input& input) {
    // The guard is a member of the lambda, hence mutable. The window and input are held by
    // reference, so both must outlive the sink's use.
    window.eventSink = [&input, &window, guard = TouchMouseGuard{}](const SDL_Event& e) mutable {
        int w = 0, h = 0;
        // Asked for at each event, so positions stay right after a resize.
        SDL_GetWindowSize(window.window(), &w, &h);
        FeedSdlEvent(e, input, w, h, guard);
    };
}

}  // namespace rw
