#pragma once
// The game in a web page (the emscripten build): the session runs from the browser's
// animation frames, the page's going hidden is the application pause, and a small
// exported hook answers probes for the browser test.
#ifdef __EMSCRIPTEN__
#include "app/options.h"

namespace rw::app {

// Starts the session in the page's canvas and hands it to the browser's main loop;
// returns only when it could not start (with the exit code).
int RunInPage(const Options& options);

}  // namespace rw::app
#endif
