#pragma once
// Scripted runs: a JSON list of steps that drive the game through the real input
// path and print probes, one JSON object per line.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace rw {
class Runtime;
}

namespace rw::app {

struct ScriptStep {
    enum class Kind {
        Wait, Frames, Until, Click, Pointer, Key, App, Set, Print, DevUi,
        // Steps of a recording, each taking no frame: one input event as the platform
        // queued it, the frame time and the screen from here on, an overlay press.
        Mouse, Touch, Scroll, KeyEdge, FrameTime, ScreenSize, DevUiPress,
        Expect,
    };
    Kind kind;
    int index = 0;            // position in the script, for messages
    double seconds = 0;       // Wait, Until (timeout)
    long long frames = 0;     // Frames
    std::string text;         // Until: phase; Click: object name; Pointer, Mouse, Touch, KeyEdge: down/move/up;
                              // Key, KeyEdge: key; App; DevUi, DevUiPress: label
    Vec2 point{0};            // Pointer, Mouse, Touch; ScreenSize: width, height
    int code = 0;             // Mouse: button (0 left, 1 right, 2 middle)
    long long finger = 0;     // Touch
    nlohmann::json values;    // Set, Expect: object of probe values; Print: list of names
};

// The head of a recording: where the session started, so that its replay starts there too.
struct ReplayStart {
    std::uint64_t seed = 0;
    double dt = 1.0 / 60.0;  // frame time until a "dt" step says otherwise
    int width = 540, height = 1170;
    std::string store;       // the name of the store it started from, for the reader
    std::vector<std::pair<std::string, std::int32_t>> ints;  // the store's values then
    std::vector<std::pair<std::string, float>> floats;
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::optional<ReplayStart> replay;
    std::string error;  // one line naming the step and the fault
};

// Two probe values the same, numbers within float rounding (a windowed run and its
// headless replay may round a last bit differently).
bool ProbeValuesMatch(const nlohmann::json& got, const nlohmann::json& expected);

ScriptParse ParseScript(const std::string& jsonText);

// What a script needs from the game's input side.
class ScriptDriver {
public:
    virtual ~ScriptDriver() = default;
    virtual void Pointer(const std::string& action, Vec2 pixel) = 0;  // "down", "move", "up"
    virtual void Key(const std::string& key, bool down) = 0;
    // The centre of a visible widget, or nullopt with the reason in `why`.
    virtual std::optional<Vec2> WidgetCenter(const std::string& objectName, std::string& why) = 0;
    // A press of the developer overlay's button `label` in the next pass, and
    // afterwards whether a button of that label was there to take it.
    virtual void DevUiPress(const std::string& label) {}
    virtual bool DevUiPressTaken(const std::string& label) { return false; }
};

class ScriptRunner {
public:
    enum class Status { Running, Done, Failed };

    ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptDriver& driver, std::ostream& out);
    // Called before every frame: runs steps until one needs frames to pass.
    Status Advance(double frameSeconds);
    // The frame time a replay's steps have set for the frames from here on.
    std::optional<double> frameTime() const { return frameTime_; }
    void SetFrameTime(double seconds) { frameTime_ = seconds; }
    int exitCode() const { return exitCode_; }
    const std::string& message() const { return message_; }

private:
    Status Fail(int code, const ScriptStep& step, const std::string& what);
    std::string StepName(const ScriptStep& step) const;

    std::vector<ScriptStep> steps_;
    Runtime& runtime_;
    ScriptDriver& driver_;
    std::ostream& out_;
    std::size_t next_ = 0;
    // Progress of the step in hand.
    bool inStep_ = false;
    double elapsed_ = 0;
    long long framesLeft_ = 0;
    int phase_ = 0;  // taps: 0 press sent, 1 release sent
    Vec2 point_{0};
    std::optional<double> frameTime_;
    int exitCode_ = 0;
    std::string message_;
};

inline constexpr const char* kPhaseNames[] = {"Menu", "Intro", "Active", "Watering", "End"};

}  // namespace rw::app
