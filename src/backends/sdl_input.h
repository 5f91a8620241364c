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

// The window's input events into `input`, at the window's current size.
void ConnectSdlInput(WindowBackend& window, Input& input);

}  // namespace rw
