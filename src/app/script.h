#pragma once
// Scripted runs: a JSON list of steps that drive the game through the real input
// path and print probes, one JSON object per line.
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
    // In the order a step's action is looked for (script.cpp's table of step kinds).
    enum class Kind { Wait, Frames, Until, Click, Pointer, Key, App, DevUi, Set, Print };
    Kind kind;
    int index = 0;            // position in the script, for messages
    double seconds = 0;       // Wait, Until (timeout)
    long long frames = 0;     // Frames
    std::string text;         // Until: phase; Click: object name; Pointer: down/move/up; Key; App; DevUi: label
    Vec2 point{0};            // Pointer
    nlohmann::json values;    // Set: object of probe values; Print: list of names
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::string error;  // one line naming the step and the fault
};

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
    int exitCode() const { return exitCode_; }
    const std::string& message() const { return message_; }

    // Progress of the step in hand, kept across the frames it takes.
    struct StepProgress {
        double elapsed = 0;
        long long framesLeft = 0;
        int phase = 0;  // taps: 0 press sent, 1 release sent
        Vec2 point{0};
    };

private:
    std::vector<ScriptStep> steps_;
    Runtime& runtime_;
    ScriptDriver& driver_;
    std::ostream& out_;
    std::size_t next_ = 0;
    bool inStep_ = false;
    StepProgress progress_;
    int exitCode_ = 0;
    std::string message_;
};

inline constexpr const char* kPhaseNames[] = {"Menu", "Intro", "Active", "Watering", "End"};

}  // namespace rw::app
