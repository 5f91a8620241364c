#pragma once
// A recording of a session as a replay script (docs/scripting.md, "Replays"): where
// it started (seed, frame time, screen, a copy of the preferences) and, frame by
// frame, every input event as the input queue took it, every application event,
// overlay press and probe set, the frame time where it changes and the screen size.
// Windowed and scripted input meet in the input queue, so both record the same.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rw {
class Probes;
class Runtime;
}

namespace rw::app {

class SessionRecorder {
public:
    // Call once the runtime's services are installed and before the first frame;
    // `store` names the preferences store the session started from ("" in memory).
    // Without `wholeSession` only what "Save replay" needs is kept: the frames from
    // the start point of its last minute on.
    SessionRecorder(Runtime& runtime, std::uint64_t seed, double dt, std::string store, bool wholeSession = true);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Around every runtime.Frame(dt): what was queued until then belongs to that frame.
    void BeforeFrame(double dt);
    void AfterFrame();
    // A step that acted on the game outside the input queue, at this point.
    void Add(const nlohmann::json& step);

    // What "Save replay" covers at least.
    static constexpr double kSaveSeconds = 60;

    // The replay script of the session, ending with an "expect" step of the state it
    // reached (and the quit, when the session was quit). With `lastSeconds`, it starts
    // at the latest scene load at least that long ago (the game is rebuilt from the
    // store there), or at the session's start when there is none.
    std::string Document(double lastSeconds = std::numeric_limits<double>::infinity()) const;
    // Writes Document(lastSeconds); false with the reason in `error`.
    bool Write(const std::string& path, std::string& error,
               double lastSeconds = std::numeric_limits<double>::infinity()) const;

    long long frames() const;
    double seconds() const;

    // The probes the closing "expect" compares, and those at each change of phase:
    // what a replay must pass through and end with.
    static const std::vector<std::string>& EndProbes();
    static nlohmann::ordered_json EndState(const Probes& probes);

private:
    struct Log;
    std::shared_ptr<Log> log_;
    Runtime& runtime_;
};

}  // namespace rw::app
