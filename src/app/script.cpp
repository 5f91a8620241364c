/*
 * Turns a JSON script into checked steps and plays them against a running Runtime, frame by frame.
 * ParseScript finds a step's row in kStepKinds by its action, lets the row's parse fill a
 * ScriptStep, and gives up the whole script at the first bad step, so the run functions can lean
 * on values already checked. Advance then finds the row by the step's kind and calls its run,
 * moving on within the same call until a step asks for another frame. What a step remembers
 * between frames lives in one shared StepProgress, which the handlers that use it reset on their
 * first frame. A replay's starting state is read and returned, not applied.
 */
#include "app/script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <string_view>

#include "platform/input/input.h"
#include "platform/json_read.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sdk/sdk.h"
#include "platform/ui/widgets.h"
#include "platform/probes.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace rw::app {

using nlohmann::json;
using Status = ScriptRunner::Status;
using Progress = ScriptRunner::StepProgress;

namespace {

// The step's JSON goes into the message so that its writer can find it. Text over 60 characters is
// cut to 57 plus three dots, which makes 60 again. `index` counts from 0 and is shown from 1.
std::string Describe(int index, const json& step) {
    std::string s = step.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return "step " + std::to_string(index + 1) + " " + s;
}

// The match is exact and minds the case, as RunUntil later compares the same text with the "phase"
// probe.
bool IsPhase(const std::string& p) {
    for (const char* n : kPhaseNames)
        if (p == n) return true;
    return false;
}

// Both bounds are included. On failure `to` keeps its old value, so a caller can set a default
// first and pass the same variable, as ParseUntil does with its 60 seconds.
bool Number(const json& v, double lo, double hi, double& to) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) return false;
    to = v.get<double>();
    return true;
}

// What a step's handler works with in the frame at hand.
struct StepContext {
    // A context is built anew for each handler call. `progress` and `frameTime` refer to the
    // runner's own members, so what a handler writes there is still there in the next frame.
    Runtime& runtime;
    ScriptDriver& driver;
    std::ostream& out;
    Probes& probes;
    Progress& progress;
    bool fresh;  // the step's first frame
    double frameSeconds;
    std::optional<double>& frameTime;  // a replay's frame time from here on
    const std::function<void(const json&)>& onDirectStep;
};

// What a step's handler says: the step is over, it needs more frames, or the script ends.
struct StepOutcome {
    // Over lets the next step start in the same frame, while Done ends the script with success
    // even when steps are left.
    enum What { Over, Running, Done, Failed } what = Over;
    // Advance takes the code over only from a Failed outcome. The handlers use 2 when a step
    // cannot be carried out (no such widget, probe or button), 3 when "until" runs out of time and
    // 4 when "expect" finds another value.
    int exitCode = 0;
    std::string why;  // Failed
};

StepOutcome Over() { return {}; }
StepOutcome Running() { return {StepOutcome::Running, 0, {}}; }
StepOutcome Failed(int code, std::string why) { return {StepOutcome::Failed, code, std::move(why)}; }

// Parse: reads the step's JSON into `st`; returns what is wrong, or "".
using ParseStep = std::string (*)(const json& s, ScriptStep& st);
using RunStep = StepOutcome (*)(const ScriptStep& st, StepContext& c);

// ---- the steps, one parse and one run each ----

std::string ParseWait(const json& s, ScriptStep& st) {
    // Reading s["wait"] on a const object needs the key to exist. ParseScript picks a row only
    // when the step holds its action, and the other parse functions count on that too. The size
    // check turns away stray fields, so a misspelt option is an error and not silently ignored.
    if (s.size() != 1 || !Number(s["wait"], 0, 86400, st.seconds)) return "\"wait\" takes seconds, 0 or more";
    return {};
}
StepOutcome RunWait(const ScriptStep& st, StepContext& c) {
    // The first frame counts as time zero: its frameSeconds passed before the step began. A wait
    // of 0 is therefore over at once, without using a frame.
    if (c.fresh) c.progress.elapsed = 0;
    else c.progress.elapsed += c.frameSeconds;
    // The small margin absorbs rounding in the sum. With frames of 0.1 s, ten additions give
    // 0.9999999999999999, and a wait of 1 s would otherwise take an eleventh.
    return c.progress.elapsed + 1e-9 < st.seconds ? Running() : Over();
}

std::string ParseFrames(const json& s, ScriptStep& st) {
    if (s.size() != 1 || !s["frames"].is_number_integer() || s["frames"].get<long long>() < 0)
        return "\"frames\" takes a whole number, 0 or more";
    st.frames = s["frames"].get<long long>();
    return {};
}
StepOutcome RunFrames(const ScriptStep& st, StepContext& c) {
    // With "frames": 2 the counter reads 2, then 1, then 0 in three successive calls: the first
    // two return Running and the third is Over, so the next step starts two frames later. With 0
    // the step is over in its first call.
    if (c.fresh) c.progress.framesLeft = st.frames;
    return c.progress.framesLeft-- > 0 ? Running() : Over();
}

std::string ParseUntil(const json& s, ScriptStep& st) {
    if (!s["until"].is_string() || !IsPhase(s["until"].get<std::string>()))
        return "\"until\" takes one of Menu, Intro, Active, Watering, End";
    st.text = s["until"].get<std::string>();
    // The default limit, set before the optional "timeout" is read over it.
    st.seconds = 60;
    if (s.contains("timeout") && !Number(s["timeout"], 0, 86400, st.seconds)) return "\"timeout\" takes seconds";
    // The number of fields allowed depends on whether "timeout" is there, so {"until": "End",
    // "timeout": 5} passes and any other second field is refused.
    if (s.size() > (s.contains("timeout") ? 2u : 1u)) return "\"until\" takes only \"timeout\" beside it";
    return {};
}
StepOutcome RunUntil(const ScriptStep& st, StepContext& c) {
    if (c.fresh) c.progress.elapsed = 0;
    else c.progress.elapsed += c.frameSeconds;
    auto phase = c.probes.Get("phase");
    // The phase is looked at before the clock, so a phase reached in the very frame the limit runs
    // out still counts. With a timeout of 0 it is looked at just once.
    if (phase && *phase == st.text) return Over();
    if (c.progress.elapsed >= st.seconds)
        return Failed(3, "phase " + st.text + " not reached within " + std::to_string(st.seconds) + " s (phase is " +
                             (phase ? phase->dump() : std::string("unknown")) + ")");
    return Running();
}

std::string ParseClick(const json& s, ScriptStep& st) {
    if (s.size() != 1 || !s["click"].is_string() || s["click"].get<std::string>().empty())
        return "\"click\" takes an object name";
    st.text = s["click"].get<std::string>();
    return {};
}
// A tap (a click or a key): press, one frame, release, one frame, so that what it does
// has happened before the next step looks.
StepOutcome RunTap(const ScriptStep& st, StepContext& c) {
    // The "click" and "key" rows share this handler and differ only in what is pressed.
    const bool click = st.kind == ScriptStep::Kind::Click;
    if (c.fresh) {
        c.progress.phase = 0;
        if (click) {
            std::string why;
            auto centre = c.driver.WidgetCenter(st.text, why);
            if (!centre) return Failed(2, why);
            // The centre is kept for the release, which then lands where the press did even if the
            // widget has moved or gone in between.
            c.progress.point = *centre;
            c.driver.Pointer("down", c.progress.point);
        } else {
            c.driver.Key(st.text, true);
        }
        return Running();
    }
    // Second call: the release. The third call finds phase 1 and is over, so the next step starts
    // in that same frame.
    if (c.progress.phase == 0) {
        c.progress.phase = 1;
        if (click) c.driver.Pointer("up", c.progress.point);
        else c.driver.Key(st.text, false);
        return Running();
    }
    return Over();
}

std::string ParsePointer(const json& s, ScriptStep& st) {
    const json& p = s["pointer"];
    if (!p.is_string() || (p != "down" && p != "move" && p != "up")) return "\"pointer\" takes down, move or up";
    double x = 0, y = 0;
    // The size is tested last: once "pointer", "x" and "y" are known to be there, a size of 3
    // means there is nothing else.
    if (!s.contains("x") || !s.contains("y") || !Number(s["x"], -1e5, 1e5, x) || !Number(s["y"], -1e5, 1e5, y) || s.size() != 3)
        return "\"pointer\" needs \"x\" and \"y\" in pixels";
    st.text = p.get<std::string>();
    st.point = {static_cast<float>(x), static_cast<float>(y)};
    return {};
}
StepOutcome RunPointer(const ScriptStep& st, StepContext& c) {
    c.driver.Pointer(st.text, st.point);
    return Over();
}

std::string ParseKey(const json& s, ScriptStep& st) {
    const json& k = s["key"];
    if (!k.is_string() || !KeyFromName(k.get<std::string>())) return "\"key\" takes Escape, LeftAlt or LeftControl";
    st.text = k.get<std::string>();
    // An "action" turns the step from a whole tap into a single edge. Changing the kind here is
    // what sends it to RunKeyEdge, because Advance looks up the handler by the kind that parsing
    // leaves behind and not by the row that was parsed.
    if (s.contains("action")) {
        // One edge only, as a recording holds it.
        st.kind = ScriptStep::Kind::KeyEdge;
        const json& a = s["action"];
        if (s.size() != 2 || !a.is_string() || (a != "down" && a != "up")) return "\"key\" with \"action\" takes down or up";
        // 1 stands for down and 0 for up; RunKeyEdge reads it back as a bool.
        st.code = a == "down";
    } else if (s.size() != 1) {
        return "\"key\" takes only \"action\" beside it";
    }
    return {};
}
StepOutcome RunKeyEdge(const ScriptStep& st, StepContext& c) {
    // The name can be dereferenced without a test because ParseKey has already refused names that
    // KeyFromName does not know. The edge goes straight to the input queue, and the matching
    // release has to be a step of its own.
    c.runtime.Service<Input>().QueueKey(*KeyFromName(st.text), st.code != 0);
    return Over();
}

std::string ParseApp(const json& s, ScriptStep& st) {
    const json& a = s["app"];
    if (s.size() != 1 || !a.is_string() ||
        (a != "pause" && a != "resume" && a != "focus-lost" && a != "focus-gained" && a != "quit"))
        return "\"app\" takes pause, resume, focus-lost, focus-gained or quit";
    st.text = a.get<std::string>();
    return {};
}
StepOutcome RunApp(const ScriptStep& st, StepContext& c) {
    if (st.text == "pause") c.runtime.Pause(true);
    else if (st.text == "resume") c.runtime.Pause(false);
    else if (st.text == "focus-lost") c.runtime.Focus(false);
    else if (st.text == "focus-gained") c.runtime.Focus(true);
    else {
        // The last branch takes whatever the four tests above did not, which is "quit" only
        // because ParseApp lets nothing else through. A new word added there needs its own branch
        // here, or it would quit. Done makes Advance drop the steps that follow.
        c.runtime.Quit();
        return {StepOutcome::Done, 0, {}};
    }
    return Over();
}

std::string ParseDevUi(const json& s, ScriptStep& st) {
    if (!s["devui"].is_string() || s["devui"].get<std::string>().empty())
        return "\"devui\" takes the label of a developer overlay button";
    st.text = s["devui"].get<std::string>();
    if (s.contains("action")) {
        // As with "key", the changed kind selects the other handler: RunDevUiPress only queues the
        // press, while RunDevUi also waits and checks that it was taken.
        st.kind = ScriptStep::Kind::DevUiPress;
        if (s.size() != 2 || s["action"] != "press") return "\"devui\" with \"action\" takes press";
    } else if (s.size() != 1) {
        return "\"devui\" takes only \"action\" beside it";
    }
    return {};
}
// Only the press, for the next frame's pass: a recording holds the frames around it.
StepOutcome RunDevUiPress(const ScriptStep& st, StepContext& c) {
    c.driver.DevUiPress(st.text);
    return Over();
}
// The press, the pass that takes it, and one more frame for what it asked for (a scene
// load happens at the start of the next frame).
StepOutcome RunDevUi(const ScriptStep& st, StepContext& c) {
    if (c.fresh) {
        c.progress.phase = 0;
        c.driver.DevUiPress(st.text);
        return Running();
    }
    if (c.progress.phase == 0) {
        // Whether the button exists is known only after the overlay has had a frame to draw and
        // take the press, so a wrong label fails here and not in the first call.
        if (!c.driver.DevUiPressTaken(st.text))
            return Failed(2, "the developer overlay showed no button \"" + st.text +
                                 "\" (is it open? {\"key\": \"Escape\"} opens it)");
        c.progress.phase = 1;
        return Running();
    }
    return Over();
}

// "set" and "expect": an object of probe names and values.
std::string ParseProbeValues(const json& s, const char* action, ScriptStep& st) {
    // Only the shape is checked. Probe names and value types are first tested when the step runs,
    // so a misspelt probe gets through parsing and fails with code 2 later.
    if (s.size() != 1 || !s[action].is_object() || s[action].empty())
        return std::string("\"") + action + "\" takes {\"PROBE\": VALUE, ...}";
    st.values = s[action];
    return {};
}

std::string ParseSet(const json& s, ScriptStep& st) { return ParseProbeValues(s, "set", st); }
StepOutcome RunSet(const ScriptStep& st, StepContext& c) {
    for (auto& [name, value] : st.values.items()) {
        // Set answers with an error text, empty on success. The probes are set one after another,
        // so those before a failing one have already been changed when the script stops.
        std::string err = c.probes.Set(name, value);
        if (!err.empty()) return Failed(2, err);
    }
    return Over();
}

std::string ParsePrint(const json& s, ScriptStep& st) {
    const json& p = s["print"];
    if (s.size() != 1 || !p.is_array() || p.empty()) return "\"print\" takes a list of probe names";
    for (const json& n : p)
        if (!n.is_string()) return "\"print\" takes a list of probe names";
    st.values = p;
    return {};
}
StepOutcome RunPrint(const ScriptStep& st, StepContext& c) {
    // The line is written only after each probe has been found, so a failing step prints nothing.
    // The object keeps its keys sorted by name, so the output follows that order and not the
    // list's, and a name listed twice appears once.
    json line = json::object();
    for (const json& n : st.values) {
        const std::string name = n.get<std::string>();
        auto v = c.probes.Get(name);
        if (!v) return Failed(2, "unknown probe \"" + name + "\"");
        line[name] = *v;
    }
    // One JSON object to a line, flushed at once so that a program reading the stream gets it
    // while the script is still running.
    c.out << line.dump() << '\n' << std::flush;
    return Over();
}

// ---- the steps a recording is made of ----

std::string ParseMouseOrTouch(const json& s, ScriptStep& st) {
    // Both rows use this function and tell themselves apart by st.kind, which ParseScript must
    // therefore set before it calls parse.
    const bool mouse = st.kind == ScriptStep::Kind::Mouse;
    const char* action = mouse ? "mouse" : "touch";
    const json& a = s[action];
    if (!a.is_string() || (a != "down" && a != "move" && a != "up"))
        return std::string("\"") + action + "\" takes down, move or up";
    st.text = a.get<std::string>();
    double x = 0, y = 0;
    if (!s.contains("x") || !s.contains("y") || !Number(s["x"], -1e5, 1e5, x) || !Number(s["y"], -1e5, 1e5, y))
        return std::string("\"") + action + "\" needs \"x\" and \"y\" in pixels";
    st.point = {static_cast<float>(x), static_cast<float>(y)};
    // Counts the fields the step may have: the action, "x" and "y", and one more for a button or a
    // finger. A mouse "down" thus needs exactly 4, while a mouse "move" with a "button" has 4
    // where 3 are allowed and is refused.
    std::size_t fields = 3;
    if (mouse && st.text != "move") {
        // The position found in this list becomes st.code, which RunMouse casts to MouseButton, so
        // the order here has to stay that of the enum.
        static const char* kButtons[] = {"left", "right", "middle"};
        // A missing button becomes a JSON null, which equals none of the names, so it ends in the
        // same error as an unknown one.
        const json b = s.contains("button") ? s["button"] : json();
        st.code = -1;
        for (int n = 0; n < 3; ++n)
            if (b == kButtons[n]) st.code = n;
        if (st.code < 0) return "\"mouse\" down and up take \"button\": left, right or middle";
        ++fields;
    } else if (!mouse) {
        if (!s.contains("finger") || !s["finger"].is_number_integer()) return "\"touch\" needs a \"finger\" number";
        st.finger = s["finger"].get<long long>();
        ++fields;
    }
    if (s.size() != fields) return std::string("\"") + action + "\" has a field it does not take";
    return {};
}
StepOutcome RunMouse(const ScriptStep& st, StepContext& c) {
    // Recorded mouse events go straight into the input queue, unlike a "pointer" step, which goes
    // through the driver.
    Input& in = c.runtime.Service<Input>();
    if (st.text == "move") in.QueueMouseMove(st.point);
    else in.QueueMouseButton(static_cast<MouseButton>(st.code), st.text == "down", st.point);
    return Over();
}
StepOutcome RunTouch(const ScriptStep& st, StepContext& c) {
    Input& in = c.runtime.Service<Input>();
    if (st.text == "down") in.QueueTouchDown(st.finger, st.point);
    else if (st.text == "move") in.QueueTouchMove(st.finger, st.point);
    else in.QueueTouchUp(st.finger, st.point);
    return Over();
}

std::string ParseScroll(const json& s, ScriptStep& st) {
    // ScriptStep has no field of its own for this: `seconds` carries the notches here, and the
    // value in a "slider" step.
    if (s.size() != 1 || !Number(s["scroll"], -1e4, 1e4, st.seconds)) return "\"scroll\" takes wheel notches";
    return {};
}
StepOutcome RunScroll(const ScriptStep& st, StepContext& c) {
    c.runtime.Service<Input>().QueueScroll(static_cast<float>(st.seconds));
    return Over();
}

std::string ParseFrameTime(const json& s, ScriptStep& st) {
    // Number includes its lower bound, so 0 has to be turned away separately.
    if (s.size() != 1 || !Number(s["dt"], 0, 1, st.seconds) || st.seconds <= 0)
        return "\"dt\" takes a frame time above 0 and at most 1 second";
    return {};
}
StepOutcome RunFrameTime(const ScriptStep& st, StepContext& c) {
    // The value stays in the runner until another "dt" step replaces it. The step itself uses no
    // frame.
    c.frameTime = st.seconds;
    return Over();
}

std::string ParseScreenSize(const json& s, ScriptStep& st) {
    const json& v = s["screen"];
    double w = 0, h = 0;
    // Number also accepts fractions, hence the comparison with floor: 1280.0 passes and 1280.5
    // does not. Whole numbers up to 16384 are exact in a float, so RunScreenSize gets the same
    // integers back from st.point.
    if (s.size() != 1 || !v.is_array() || v.size() != 2 || !Number(v[0], 1, 16384, w) || !Number(v[1], 1, 16384, h) ||
        w != std::floor(w) || h != std::floor(h))
        return "\"screen\" takes [WIDTH, HEIGHT] in whole pixels";
    st.point = {static_cast<float>(w), static_cast<float>(h)};
    return {};
}
StepOutcome RunScreenSize(const ScriptStep& st, StepContext& c) {
    c.runtime.screen() = {static_cast<int>(st.point.x), static_cast<int>(st.point.y)};
    return Over();
}

std::string ParseExpect(const json& s, ScriptStep& st) { return ParseProbeValues(s, "expect", st); }
// In name order; the first probe that differs ends the run.
StepOutcome RunExpect(const ScriptStep& st, StepContext& c) {
    for (auto& [name, want] : st.values.items()) {
        auto v = c.probes.Get(name);
        // An unknown probe gives code 2 and a differing value code 4, so a caller can tell a
        // faulty script from a failed expectation.
        if (!v) return Failed(2, "unknown probe \"" + name + "\"");
        if (!ProbeValuesMatch(*v, want)) return Failed(4, name + " is " + v->dump() + ", expected " + want.dump());
    }
    return Over();
}

// ---- steps that reach what a player reaches without tapping pixels ----

std::string ParseSlider(const json& s, ScriptStep& st) {
    if (s.size() != 2 || !s["slider"].is_string() || s["slider"].get<std::string>().empty() || !s.contains("value") ||
        !Number(s["value"], -1e6, 1e6, st.seconds))
        return "\"slider\" takes an object name and a \"value\"";
    st.text = s["slider"].get<std::string>();
    return {};
}
// The value goes through the slider's own setter, so its value-changed event fires as
// under a drag; the slider must be one a player could drag.
StepOutcome RunSlider(const ScriptStep& st, StepContext& c) {
    std::string why;
    // Only the answer matters here and the point is dropped: a widget without a usable centre
    // fails the step before its value is touched.
    if (!c.driver.WidgetCenter(st.text, why)) return Failed(2, why);
    GameObject* o = c.runtime.hasScene() ? c.runtime.scene().Find(st.text) : nullptr;
    Slider* slider = o ? o->GetComponent<Slider>() : nullptr;
    if (!slider) return Failed(2, "\"" + st.text + "\" is not a slider");
    slider->SetValue(static_cast<float>(st.seconds));
    // The step queues no pointer event, so the listener is told of it directly, in the form
    // ParseScript reads back. This comes after the setter, so a step that failed is not reported.
    if (c.onDirectStep) c.onDirectStep(json{{"slider", st.text}, {"value", st.seconds}});
    return Over();
}

std::string ParseSocial(const json& s, ScriptStep& st) {
    if (s.size() != 1 || (s["social"] != "hide" && s["social"] != "show")) return "\"social\" takes hide or show";
    st.text = s["social"].get<std::string>();
    return {};
}
StepOutcome RunSocial(const ScriptStep& st, StepContext& c) {
    // False means there was nobody to tell, and the step fails instead of passing without effect.
    if (!c.runtime.Service<Social>().ReportVisibility(st.text == "show"))
        return Failed(2, "the social SDK has no visibility callback yet (the game has not initialised it)");
    if (c.onDirectStep) c.onDirectStep(json{{"social", st.text}});
    return Over();
}

std::string ParseDrag(const json& s, ScriptStep& st) {
    double dx = 0, dy = 0;
    if (!s["drag"].is_string() || s["drag"].get<std::string>().empty() || !s.contains("dx") || !s.contains("dy") ||
        !Number(s["dx"], -1e5, 1e5, dx) || !Number(s["dy"], -1e5, 1e5, dy))
        return "\"drag\" takes an object name, \"dx\" and \"dy\" in pixels";
    // The time the drag takes when the script gives none. The count of fields below allows 4 with
    // "seconds" and 3 without.
    st.seconds = 0.25;
    if (s.contains("seconds") && !Number(s["seconds"], 0, 600, st.seconds)) return "\"seconds\" takes seconds";
    if (s.size() != (s.contains("seconds") ? 4u : 3u)) return "\"drag\" takes only \"dx\", \"dy\" and \"seconds\"";
    st.text = s["drag"].get<std::string>();
    st.point = {static_cast<float>(dx), static_cast<float>(dy)};
    return {};
}
// A press at the widget's centre, a move in every frame along the way, the release at
// the end and one frame for it to land.
StepOutcome RunDrag(const ScriptStep& st, StepContext& c) {
    Progress& p = c.progress;
    if (c.fresh) {
        std::string why;
        auto centre = c.driver.WidgetCenter(st.text, why);
        if (!centre) return Failed(2, why);
        p.point = p.last = *centre;
        p.elapsed = 0;
        p.phase = 0;
        c.driver.Pointer("down", p.point);
        return Running();
    }
    // The release went out in the call before; this extra call gave it a frame, and the next step
    // may now look.
    if (p.phase == 1) return Over();
    p.elapsed += c.frameSeconds;
    // The share of the way covered, held at 1 when a frame overshoots the end. With 0.25 s, frames
    // of 0.1 s and dx 100, the moves are at 40, 80 and 100 pixels. A duration of 0 skips the
    // division and goes the whole way in the second call.
    const float t = st.seconds > 0 ? static_cast<float>(std::min(p.elapsed / st.seconds, 1.0)) : 1.0f;
    // Worked out from the starting point each time and not added up frame by frame, so rounding
    // does not build up and the last move ends at the full offset.
    const Vec2 at = p.point + st.point * t;
    // A frame that does not change the position sends no move, as in a drag of zero length.
    if (at != p.last) c.driver.Pointer("move", at);
    p.last = at;
    if (t < 1) return Running();
    c.driver.Pointer("up", at);
    p.phase = 1;
    return Running();
}

// One row per step kind, in ScriptStep::Kind's order: a step is the first row whose action
// it has (an "until" step also holds "timeout", a "pointer" step "x" and "y").
struct StepKindRow {
    const char* action;
    ScriptStep::Kind kind;
    ParseStep parse;
    RunStep run;
};
using K = ScriptStep::Kind;
// Used in two ways: ParseScript searches it by action and RowOf indexes it by kind. A new kind
// needs its row at the place its enum value gives.
constexpr StepKindRow kStepKinds[] = {
    {"wait", K::Wait, ParseWait, RunWait},
    {"frames", K::Frames, ParseFrames, RunFrames},
    {"until", K::Until, ParseUntil, RunUntil},
    {"click", K::Click, ParseClick, RunTap},
    {"pointer", K::Pointer, ParsePointer, RunPointer},
    {"key", K::Key, ParseKey, RunTap},
    {"app", K::App, ParseApp, RunApp},
    {"devui", K::DevUi, ParseDevUi, RunDevUi},
    {"set", K::Set, ParseSet, RunSet},
    {"print", K::Print, ParsePrint, RunPrint},
    {"mouse", K::Mouse, ParseMouseOrTouch, RunMouse},
    {"touch", K::Touch, ParseMouseOrTouch, RunTouch},
    {"scroll", K::Scroll, ParseScroll, RunScroll},
    // Reached through "key" and "devui" with an "action": their parse picks these kinds.
    {"key", K::KeyEdge, ParseKey, RunKeyEdge},
    {"devui", K::DevUiPress, ParseDevUi, RunDevUiPress},
    {"dt", K::FrameTime, ParseFrameTime, RunFrameTime},
    {"screen", K::ScreenSize, ParseScreenSize, RunScreenSize},
    {"expect", K::Expect, ParseExpect, RunExpect},
    {"slider", K::Slider, ParseSlider, RunSlider},
    {"social", K::Social, ParseSocial, RunSocial},
    {"drag", K::Drag, ParseDrag, RunDrag},
};

// Evaluated while compiling: each row's kind must equal its position. A row put in the wrong place
// stops the build instead of running another step's handler.
constexpr bool RowsInKindOrder() {
    int i = 0;
    for (const StepKindRow& row : kStepKinds)
        if (static_cast<int>(row.kind) != i++) return false;
    return true;
}
static_assert(RowsInKindOrder(), "kStepKinds is indexed by ScriptStep::Kind");

// The plain index relies on the assertion above.
const StepKindRow& RowOf(ScriptStep::Kind kind) { return kStepKinds[static_cast<int>(kind)]; }

// Failures while running name the step by number and action only; Describe, which quotes the JSON,
// serves the errors found in parsing.
std::string StepName(const ScriptStep& step) {
    return "step " + std::to_string(step.index + 1) + " (" + RowOf(step.kind).action + ")";
}

// Where text that is not JSON breaks: in which step of "steps", counted as the parser
// met them, so that a damaged or cut-off recording names the step it lost. (ParseJson
// has found it no deeper than its limit up to there.)
std::string WhereItBreaks(const std::string& text) {
    // `begun` counts the steps whose opening brace was met, and `open` says whether the latest is
    // still unclosed.
    int begun = 0;
    bool inSteps = false, open = false;
    std::string key;
    try {
        // The text is parsed a second time just for the callback's events, and the result is
        // dropped. The root's keys and the start of its arrays come at depth 1 and the steps at
        // depth 2, so a "steps" key nested deeper, or an object inside a step, does not disturb
        // the count.
        const json ignored = json::parse(text, [&](int depth, json::parse_event_t ev, json& parsed) {
            using E = json::parse_event_t;
            if (depth == 1 && ev == E::key) key = parsed.get<std::string>();
            if (depth == 1 && ev == E::array_start) inSteps = key == "steps";
            if (depth == 1 && ev == E::array_end) inSteps = false;
            if (inSteps && depth == 2 && ev == E::object_start) ++begun, open = true;
            if (inSteps && depth == 2 && ev == E::object_end) open = false;
            return true;
        });
        (void)ignored;
    } catch (const json::parse_error& e) {
        // An error at or past the last byte means that the text stopped short, and one before it
        // that something inside is wrong.
        const bool cut = e.byte >= text.size();
        const std::string how = cut ? "the file ends" : "the text is damaged at byte " + std::to_string(e.byte);
        if (!inSteps) return "script: not valid JSON (" + how + " before the steps)";
        // With two steps closed and a third begun, the break is inside step 3. With two closed and
        // none open, `begun` is 2 and the break comes before step 3, hence the added 1.
        const int step = open ? begun : begun + 1;
        return "script step " + std::to_string(step) + ": not valid JSON (" + how +
               (open ? " inside it)" : " before it)");
    }
    return "script: not valid JSON";
}

// Reads the state a replay goes on from. It fills `c` as it goes, so after a false return `c` may
// be half filled; ParseScript then throws away the whole ReplayStart.
bool ParseContinuation(const json& s, ReplayContinuation& c) {
    auto number = [](const json& o, const char* key, double& to) {
        const auto it = o.find(key);
        if (it == o.end() || !it->is_number() || !std::isfinite(it->get<double>())) return false;
        to = it->get<double>();
        return true;
    };
    auto flag = [](const json& o, const char* key, bool& to) {
        const auto it = o.find(key);
        if (it == o.end() || !it->is_boolean()) return false;
        to = it->get<bool>();
        return true;
    };
    if (!s.is_object() || !s.contains("scene") || !s["scene"].is_string() || !s.contains("random") ||
        !s["random"].is_string() || !s.contains("time") || !s["time"].is_object() || !s.contains("input") ||
        !s["input"].is_object())
        return false;
    c.scene = s["scene"].get<std::string>();
    c.random = s["random"].get<std::string>();
    // Tried on a temporary generator, just to learn whether the text is a usable state. The text
    // itself is what gets kept.
    if (!Random().SetState(c.random)) return false;
    const json& t = s["time"];
    // Numbers are read as doubles first and narrowed to their fields' types once all of them are
    // there. `fixed` must also be above zero.
    double frames = 0, scale = 0, fixed = 0, delta = 0, unscaledDelta = 0, interpolation = 0;
    if (!number(t, "time", c.time.time) || !number(t, "unscaledTime", c.time.unscaledTime) ||
        !number(t, "sinceStartup", c.time.sinceStartup) || !number(t, "frameCount", frames) ||
        !number(t, "timeScale", scale) || !number(t, "fixedDeltaTime", fixed) || fixed <= 0 ||
        !number(t, "deltaTime", delta) || !number(t, "unscaledDeltaTime", unscaledDelta) ||
        !number(t, "interpolation", interpolation) || !number(s, "accumulator", c.accumulator))
        return false;
    c.time.frameCount = static_cast<long long>(frames);
    c.time.timeScale = static_cast<float>(scale);
    c.time.fixedDeltaTime = static_cast<float>(fixed);
    c.time.deltaTime = static_cast<float>(delta);
    c.time.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    c.time.interpolation = static_cast<float>(interpolation);
    const json& in = s["input"];
    double owner = 0, finger = 0, x = 0, y = 0;
    if (!number(in, "owner", owner) || owner < 0 || owner > 2 || !number(in, "finger", finger) ||
        !flag(in, "held", c.input.pointerHeld) || !flag(in, "hovering", c.input.hovering) || !number(in, "x", x) ||
        !number(in, "y", y) || !flag(in, "secondary", c.input.secondaryHeld) || !flag(in, "middle", c.input.middleHeld) ||
        !in.contains("keys") || !in["keys"].is_array())
        return false;
    c.input.owner = static_cast<int>(owner);
    c.input.finger = static_cast<long long>(finger);
    c.input.pointerPosition = {static_cast<float>(x), static_cast<float>(y)};
    // Only the held keys are listed, by name. One unknown name rejects the whole state, since
    // leaving it out would start the replay with different input.
    for (const json& k : in["keys"]) {
        auto key = k.is_string() ? KeyFromName(k.get<std::string>()) : std::nullopt;
        if (!key) return false;
        c.input.keysHeld[static_cast<int>(*key)] = true;
    }
    return true;
}

// Checks the fields in order and stops at the first bad one. Every false return fills `why`, and
// ParseScript relies on that: an empty `why` tells it that the head was not an object at all.
// "store" and "start" may be missing; the rest must be there.
bool ParseReplayStart(const json& head, ReplayStart& r, std::string& why) {
    auto integer = [&](const char* key, long long lo, long long hi, long long& to) {
        const auto it = head.find(key);
        if (it == head.end() || !it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
            why = std::string("\"") + key + "\" is missing or out of range";
            return false;
        }
        to = it->get<long long>();
        return true;
    };
    long long format = 0;
    // Both bounds are 1, so any other format number is refused.
    if (!integer("format", 1, 1, format)) return false;
    const auto seed = head.find("seed");
    // The parser marks only whole numbers from 0 up as unsigned, so -1 and 1.5 are both refused.
    // The seed is read as an integer and keeps all 64 bits, which a double could not hold.
    if (seed == head.end() || !seed->is_number_unsigned()) {
        why = "\"seed\" takes a non-negative integer";
        return false;
    }
    r.seed = seed->get<std::uint64_t>();
    const auto dt = head.find("dt");
    if (dt == head.end() || !dt->is_number() || !(dt->get<double>() > 0) || dt->get<double>() > 1) {
        why = "\"dt\" takes a frame time in seconds";
        return false;
    }
    r.dt = dt->get<double>();
    const auto screen = head.find("screen");
    if (screen == head.end() || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
        !(*screen)[1].is_number_integer() || (*screen)[0].get<int>() < 1 || (*screen)[1].get<int>() < 1 ||
        (*screen)[0].get<int>() > 16384 || (*screen)[1].get<int>() > 16384) {
        why = "\"screen\" takes [WIDTH, HEIGHT] in pixels";
        return false;
    }
    r.width = (*screen)[0].get<int>();
    r.height = (*screen)[1].get<int>();
    // A missing "store" and a null one mean the same: r.store keeps its default.
    if (const auto st = head.find("store"); st != head.end()) {
        if (!st->is_string() && !st->is_null()) {
            why = "\"store\" takes the store's name";
            return false;
        }
        if (st->is_string()) r.store = st->get<std::string>();
    }
    const auto prefs = head.find("prefs");
    if (prefs == head.end() || !prefs->is_object() || !prefs->contains("ints") || !prefs->contains("floats") ||
        !(*prefs)["ints"].is_object() || !(*prefs)["floats"].is_object()) {
        why = "\"prefs\" takes {\"ints\": {...}, \"floats\": {...}}";
        return false;
    }
    for (const auto& [k, v] : (*prefs)["ints"].items()) {
        // The range is tested on the 64-bit value before the cast, so 2147483648 is reported as
        // damaged and does not wrap to a negative number.
        if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX) {
            why = "the saved integer \"" + k + "\" is damaged";
            return false;
        }
        r.ints.emplace_back(k, static_cast<std::int32_t>(v.get<long long>()));
    }
    for (const auto& [k, v] : (*prefs)["floats"].items()) {
        if (!IsFloat(v)) {
            why = "the saved float \"" + k + "\" is damaged";
            return false;
        }
        r.floats.emplace_back(k, static_cast<float>(v.get<double>()));
    }
    // r.start stays empty without this field, which is how a replay with no state to go on from is
    // told apart.
    if (const auto start = head.find("start"); start != head.end()) {
        r.start.emplace();
        if (!ParseContinuation(*start, *r.start)) {
            why = "\"start\" is damaged";
            return false;
        }
    }
    return true;
}

}  // namespace


// Compares by kind of value, going down into arrays and objects. Kinds that differ fall through to
// plain equality, so the number 1 does not match true.
bool ProbeValuesMatch(const json& got, const json& expected) {
    if (got.is_number() && expected.is_number()) {
        const double a = got.get<double>(), b = expected.get<double>();
        // The margin is 0.0001 for values up to 1 and grows with the larger one beyond that: near
        // 2000 it is about 0.2, so 2000.1 matches 2000 and 2000.3 does not. Whole numbers are
        // compared the same way.
        return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    if (got.is_array() && expected.is_array()) {
        if (got.size() != expected.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!ProbeValuesMatch(got[i], expected[i])) return false;
        return true;
    }
    if (got.is_object() && expected.is_object()) {
        // With equal sizes, finding each expected key in `got` is enough to show that neither side
        // has a key the other lacks.
        if (got.size() != expected.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!got.contains(it.key()) || !ProbeValuesMatch(got[it.key()], it.value())) return false;
        return true;
    }
    return got == expected;
}

// Returns either every step or an error with no steps, so a script with a mistake near its end
// does not run halfway first.
ScriptParse ParseScript(const std::string& text) {
    ScriptParse out;
    json doc;
    std::string error;
    if (!ParseJson(text, doc, error)) {
        // A syntax error is placed in the step it broke, which a cut-off recording needs.
        out.error = error.rfind("not valid JSON", 0) == 0 ? WhereItBreaks(text) : "script: " + error;
        return out;
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        out.error = "script: expected {\"steps\": [...]}";
        return out;
    }
    if (doc.contains("replay")) {
        ReplayStart start;
        std::string why;
        if (!doc["replay"].is_object() || !ParseReplayStart(doc["replay"], start, why)) {
            out.error = "script: the replay's head is damaged: " + (why.empty() ? "it is not an object" : why);
            return out;
        }
        out.replay = std::move(start);
    }
    int i = 0;
    for (const json& s : doc["steps"]) {
        // Clears the steps parsed so far and returns the result by value, so each check below can
        // leave in one statement.
        auto fail = [&](const std::string& what) {
            out.error = "script " + Describe(i, s) + ": " + what;
            out.steps.clear();
            return out;
        };
        if (!s.is_object() || s.empty()) return fail("a step is an object with one action");
        const StepKindRow* row = nullptr;
        for (const StepKindRow& r : kStepKinds) {
            // "key" and "devui" have two rows each. The first one found is kept and the second,
            // having the same action, is skipped and not taken for a second action.
            if (!s.contains(r.action) || (row && std::string_view(row->action) == r.action)) continue;
            // For example {"wait": 1, "click": "Play"} matches two different rows and is refused,
            // with both actions named.
            if (row) return fail("a step has one action, this one has \"" + std::string(row->action) + "\" and \"" + r.action + "\"");
            row = &r;
        }
        if (!row) return fail("unknown action \"" + log::OneLine(s.begin().key()) + "\"");
        ScriptStep st{};
        st.index = i;
        // Set before parse, which may read it (mouse or touch) or replace it ("key" and "devui"
        // with an "action").
        st.kind = row->kind;
        if (std::string why = row->parse(s, st); !why.empty()) return fail(why);
        out.steps.push_back(std::move(st));
        ++i;
    }
    return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptDriver& driver, std::ostream& out)
    : steps_(std::move(steps)), runtime_(runtime), driver_(driver), out_(out) {}

// Meant to be called once a frame. Steps that need no time run one after another in a single call:
// in "frames" 1 followed by "print", the second call ends the first step and prints as well.
ScriptRunner::Status ScriptRunner::Advance(double frameSeconds) {
    Probes& probes = runtime_.Service<Probes>();
    while (next_ < steps_.size()) {
        const ScriptStep& st = steps_[next_];
        // `fresh` is true when no step is under way. progress_ is not cleared between steps, so a
        // handler must set what it reads on its fresh call. frameSeconds is the same for each step
        // run in this call, but timed steps ignore it when fresh, so no frame is counted twice.
        StepContext c{runtime_, driver_, out_, probes, progress_, !inStep_, frameSeconds, frameTime_, onDirectStep};
        inStep_ = true;
        const StepOutcome o = RowOf(st.kind).run(st, c);
        switch (o.what) {
            case StepOutcome::Running: return Status::Running;
            // next_ stays on the failed step, so another call would run its handler again, no
            // longer fresh.
            case StepOutcome::Failed:
                exitCode_ = o.exitCode;
                message_ = "script " + StepName(st) + ": " + o.why;
                return Status::Failed;
            // Moving next_ to the end makes later calls return Done at once.
            case StepOutcome::Done: next_ = steps_.size(); return Status::Done;
            case StepOutcome::Over: break;
        }
        // Makes the next step's first call fresh; without it that step would go on with the
        // progress left by this one.
        inStep_ = false;
        ++next_;
    }
    // Also the answer for a script without steps, on the first call.
    return Status::Done;
}

}  // namespace rw::app
