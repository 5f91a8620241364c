#pragma once
// SDL's mouse, touch and key events into the input queue, the same way in as
// scripted input.
#include <SDL.h>

namespace rw {

class Input;
class WindowBackend;

// windowW, windowH: the window's size in SDL's window coordinates (what mouse
// events are given in; touch events come normalised to it). Positions are scaled
// to the input's screen size in pixels, which a high-density display makes larger.
// Mouse events that SDL makes up from touches, and touches made up from the mouse,
// are dropped so that one tap is one press. Other events are ignored.
void FeedSdlEvent(const SDL_Event& event, Input& input, int windowW, int windowH);

// A browser (and some systems) also turn a tap into mouse events of their own, which
// SDL cannot tell from a real mouse. This drops mouse presses, releases and motion
// while a finger is down and for a moment after the last one lifts, so that a tap is
// still one press; a mouse used on its own is never held back.
struct TouchMouseGuard {
    static constexpr Uint32 kQuietMs = 800;  // a browser's made-up mouse events follow within this
    int fingersDown = 0;
    bool touched = false;
    Uint32 lastTouchMs = 0;
};
void FeedSdlEvent(const SDL_Event& event, Input& input, int windowW, int windowH, TouchMouseGuard& guard);

// The window's input events into `input`, at the window's current size.
void ConnectSdlInput(WindowBackend& window, Input& input);

}  // namespace rw
