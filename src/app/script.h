#pragma once
// Scripted runs: a JSON list of steps that drive the game through the real input
// path and print probes, one JSON object per line.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/math.h"
#include "platform/time.h"

namespace rw {
class Runtime;
}

namespace rw::app {

struct ScriptStep {
    // In the order a step's action is looked for (script.cpp's table of step kinds).
    enum class Kind {
        Wait, Frames, Until, Click, Pointer, Key, App, DevUi, Set, Print,
        // Steps of a recording, each taking no frame: one input event as the platform
        // queued it, one key edge, an overlay press, the frame time and the screen
        // from here on.
        Mouse, Touch, Scroll, KeyEdge, DevUiPress, FrameTime, ScreenSize,
        Expect, Slider, Social, Drag,
    };
    Kind kind;
    int index = 0;            // position in the script, for messages
    double seconds = 0;       // Wait, Until (timeout), Drag; Scroll: notches; FrameTime; Slider: value
    long long frames = 0;     // Frames
    std::string text;         // Until: phase; Click, Slider, Drag: object name; Social: hide/show; Pointer, Mouse, Touch: down/move/up;
                              // Key, KeyEdge: key; App; DevUi, DevUiPress: label
    Vec2 point{0};            // Pointer, Mouse, Touch; ScreenSize: width, height; Drag: dx, dy
    int code = 0;             // Mouse: button (0 left, 1 right, 2 middle); KeyEdge: 1 down, 0 up
    long long finger = 0;     // Touch
    nlohmann::json values;    // Set, Expect: object of probe values; Print: list of names
};

// A recording that starts mid-session (a saved replay of its last minute) starts at a
// scene load, from what the runtime kept across it.
struct ReplayContinuation {
    std::string scene;   // the scene loaded in the first frame
    Time time;           // the clock before that frame
    double accumulator = 0;
    std::string random;  // the generator's state
    Input::State input;  // what was held before that frame
};

// The head of a recording: where the session started, so that its replay starts there too.
struct ReplayStart {
    std::uint64_t seed = 0;
    double dt = 1.0 / 60.0;  // frame time until a "dt" step says otherwise
    int width = 540, height = 1170;
    std::string store;       // the name of the store it started from, for the reader
    std::vector<std::pair<std::string, std::int32_t>> ints;  // the store's values then
    std::vector<std::pair<std::string, float>> floats;
    std::optional<ReplayContinuation> start;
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
    // Told of the steps that act on the game without the input queue (a slider set,
    // the social SDK's cover), as a step that does the same again: for a recording.
    std::function<void(const nlohmann::json& step)> onDirectStep;
    const std::string& message() const { return message_; }

    // Progress of the step in hand, kept across the frames it takes.
    struct StepProgress {
        double elapsed = 0;
        long long framesLeft = 0;
        int phase = 0;  // taps: 0 press sent, 1 release sent
        Vec2 point{0};
        Vec2 last{0};  // Drag: where the pointer is
    };

private:
    std::vector<ScriptStep> steps_;
    Runtime& runtime_;
    ScriptDriver& driver_;
    std::ostream& out_;
    std::size_t next_ = 0;
    bool inStep_ = false;
    StepProgress progress_;
    std::optional<double> frameTime_;
    int exitCode_ = 0;
    std::string message_;
};

inline constexpr const char* kPhaseNames[] = {"Menu", "Intro", "Active", "Watering", "End"};

}  // namespace rw::app
