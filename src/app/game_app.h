#pragma once
// Start-up of the game: the runtime with every service, the backend chosen by the
// options, the frame loop, scripted runs.
#include "app/options.h"

namespace rw {
class Runtime;
}

namespace rw::app {

// Every runtime service and per-scene system the game uses (the same for the
// shipped game, headless runs and tests).
void InstallServices(Runtime& runtime);

// Runs the game as the options say; returns the process's exit code.
int RunGame(const Options& options);

}  // namespace rw::app
