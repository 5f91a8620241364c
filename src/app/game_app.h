#pragma once
// Start-up of the game: the runtime with every service, the backend chosen by the
// options, the frame loop, scripted runs.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/options.h"
#include "app/script.h"
#include "level/level_data.h"

namespace rw {
class DeferredAudioOutput;
class Runtime;
class WindowBackend;
}

namespace rw::app {

class Autoplay;
class InputScriptDriver;
class SessionRecorder;

// Every service and per-scene system the game uses, made here at start (the same for
// the shipped game, headless runs, tools and tests): the runtime's, then the content.
// Nothing is made on first use; a look-up of one never installed fails loudly.
void InstallServices(Runtime& runtime);

// One run of the game as the options say. The desktop loops over Step() until it
// says the session is over; a browser's main loop calls the same Step() once per
// animation frame. Either way Finish() ends it.
class GameSession {
public:
    // Null, with `exitCode` set, when an option names a bad file or no backend starts.
    static std::unique_ptr<GameSession> Start(const Options& options, int& exitCode);
    ~GameSession();

    // One frame at the real or the fixed frame time; false once the session is over
    // (quit, the frame limit, the script's or the bot's end, a failed script step).
    bool Step();
    // The quit's save, the screenshot and the closing lines; the process's exit code.
    int Finish();

    Runtime& runtime() { return *runtime_; }

private:
    GameSession() = default;
    bool StartBackend();
    std::filesystem::path ReplayFileName() const;
    bool LoadMainScene();

    Options o_;
    std::optional<LevelData> levelFile_;
    std::vector<ScriptStep> steps_;
    std::optional<ReplayStart> replay_;
    std::unique_ptr<Runtime> runtime_;
    WindowBackend* window_ = nullptr;
    std::shared_ptr<DeferredAudioOutput> soundToOpen_;  // until the device opens, after the first frame
    std::unique_ptr<InputScriptDriver> driver_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<SessionRecorder> recorder_;
    bool realTime_ = false;
    std::optional<long long> limit_;
    long long frames_ = 0;
    double wallStart_ = 0, last_ = 0;
    int exitCode_ = 0;
};

// Runs the game as the options say; returns the process's exit code.
int RunGame(const Options& options);

}  // namespace rw::app
