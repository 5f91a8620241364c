#include "app/script.h"

#include <cmath>
#include <ostream>

#include "platform/json_read.h"
#include "platform/log.h"
#include "platform/probes.h"
#include "platform/runtime.h"

namespace rw::app {

using nlohmann::json;
using Status = ScriptRunner::Status;
using Progress = ScriptRunner::StepProgress;

namespace {

std::string Describe(int index, const json& step) {
    std::string s = step.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return "step " + std::to_string(index + 1) + " " + s;
}

bool IsPhase(const std::string& p) {
    for (const char* n : kPhaseNames)
        if (p == n) return true;
    return false;
}

bool Number(const json& v, double lo, double hi, double& to) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) return false;
    to = v.get<double>();
    return true;
}

// What a step's handler works with in the frame at hand.
struct StepContext {
    Runtime& runtime;
    ScriptDriver& driver;
    std::ostream& out;
    Probes& probes;
    Progress& progress;
    bool fresh;  // the step's first frame
    double frameSeconds;
};

// What a step's handler says: the step is over, it needs more frames, or the script ends.
struct StepOutcome {
    enum What { Over, Running, Done, Failed } what = Over;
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
    if (s.size() != 1 || !Number(s["wait"], 0, 86400, st.seconds)) return "\"wait\" takes seconds, 0 or more";
    return {};
}
StepOutcome RunWait(const ScriptStep& st, StepContext& c) {
    if (c.fresh) c.progress.elapsed = 0;
    else c.progress.elapsed += c.frameSeconds;
    return c.progress.elapsed + 1e-9 < st.seconds ? Running() : Over();
}

std::string ParseFrames(const json& s, ScriptStep& st) {
    if (s.size() != 1 || !s["frames"].is_number_integer() || s["frames"].get<long long>() < 0)
        return "\"frames\" takes a whole number, 0 or more";
    st.frames = s["frames"].get<long long>();
    return {};
}
StepOutcome RunFrames(const ScriptStep& st, StepContext& c) {
    if (c.fresh) c.progress.framesLeft = st.frames;
    return c.progress.framesLeft-- > 0 ? Running() : Over();
}

std::string ParseUntil(const json& s, ScriptStep& st) {
    if (!s["until"].is_string() || !IsPhase(s["until"].get<std::string>()))
        return "\"until\" takes one of Menu, Intro, Active, Watering, End";
    st.text = s["until"].get<std::string>();
    st.seconds = 60;
    if (s.contains("timeout") && !Number(s["timeout"], 0, 86400, st.seconds)) return "\"timeout\" takes seconds";
    if (s.size() > (s.contains("timeout") ? 2u : 1u)) return "\"until\" takes only \"timeout\" beside it";
    return {};
}
StepOutcome RunUntil(const ScriptStep& st, StepContext& c) {
    if (c.fresh) c.progress.elapsed = 0;
    else c.progress.elapsed += c.frameSeconds;
    auto phase = c.probes.Get("phase");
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
    const bool click = st.kind == ScriptStep::Kind::Click;
    if (c.fresh) {
        c.progress.phase = 0;
        if (click) {
            std::string why;
            auto centre = c.driver.WidgetCenter(st.text, why);
            if (!centre) return Failed(2, why);
            c.progress.point = *centre;
            c.driver.Pointer("down", c.progress.point);
        } else {
            c.driver.Key(st.text, true);
        }
        return Running();
    }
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
    if (s.size() != 1 || !k.is_string() || (k != "Escape" && k != "LeftAlt" && k != "LeftControl"))
        return "\"key\" takes Escape, LeftAlt or LeftControl";
    st.text = k.get<std::string>();
    return {};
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
        c.runtime.Quit();
        return {StepOutcome::Done, 0, {}};
    }
    return Over();
}

std::string ParseDevUi(const json& s, ScriptStep& st) {
    if (s.size() != 1 || !s["devui"].is_string() || s["devui"].get<std::string>().empty())
        return "\"devui\" takes the label of a developer overlay button";
    st.text = s["devui"].get<std::string>();
    return {};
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
        if (!c.driver.DevUiPressTaken(st.text))
            return Failed(2, "the developer overlay showed no button \"" + st.text +
                                 "\" (is it open? {\"key\": \"Escape\"} opens it)");
        c.progress.phase = 1;
        return Running();
    }
    return Over();
}

std::string ParseSet(const json& s, ScriptStep& st) {
    if (s.size() != 1 || !s["set"].is_object() || s["set"].empty()) return "\"set\" takes {\"PROBE\": VALUE, ...}";
    st.values = s["set"];
    return {};
}
StepOutcome RunSet(const ScriptStep& st, StepContext& c) {
    for (auto& [name, value] : st.values.items()) {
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
    json line = json::object();
    for (const json& n : st.values) {
        const std::string name = n.get<std::string>();
        auto v = c.probes.Get(name);
        if (!v) return Failed(2, "unknown probe \"" + name + "\"");
        line[name] = *v;
    }
    c.out << line.dump() << '\n' << std::flush;
    return Over();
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
};

constexpr bool RowsInKindOrder() {
    int i = 0;
    for (const StepKindRow& row : kStepKinds)
        if (static_cast<int>(row.kind) != i++) return false;
    return true;
}
static_assert(RowsInKindOrder(), "kStepKinds is indexed by ScriptStep::Kind");

const StepKindRow& RowOf(ScriptStep::Kind kind) { return kStepKinds[static_cast<int>(kind)]; }

std::string StepName(const ScriptStep& step) {
    return "step " + std::to_string(step.index + 1) + " (" + RowOf(step.kind).action + ")";
}

}  // namespace

ScriptParse ParseScript(const std::string& text) {
    ScriptParse out;
    json doc;
    std::string error;
    if (!ParseJson(text, doc, error)) {
        out.error = "script: " + error;
        return out;
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        out.error = "script: expected {\"steps\": [...]}";
        return out;
    }
    int i = 0;
    for (const json& s : doc["steps"]) {
        auto fail = [&](const std::string& what) {
            out.error = "script " + Describe(i, s) + ": " + what;
            out.steps.clear();
            return out;
        };
        if (!s.is_object() || s.empty()) return fail("a step is an object with one action");
        const StepKindRow* row = nullptr;
        for (const StepKindRow& r : kStepKinds) {
            if (!s.contains(r.action)) continue;
            if (row) return fail("a step has one action, this one has \"" + std::string(row->action) + "\" and \"" + r.action + "\"");
            row = &r;
        }
        if (!row) return fail("unknown action \"" + log::OneLine(s.begin().key()) + "\"");
        ScriptStep st{};
        st.index = i;
        st.kind = row->kind;
        if (std::string why = row->parse(s, st); !why.empty()) return fail(why);
        out.steps.push_back(std::move(st));
        ++i;
    }
    return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptDriver& driver, std::ostream& out)
    : steps_(std::move(steps)), runtime_(runtime), driver_(driver), out_(out) {}

ScriptRunner::Status ScriptRunner::Advance(double frameSeconds) {
    Probes& probes = runtime_.Service<Probes>();
    while (next_ < steps_.size()) {
        const ScriptStep& st = steps_[next_];
        StepContext c{runtime_, driver_, out_, probes, progress_, !inStep_, frameSeconds};
        inStep_ = true;
        const StepOutcome o = RowOf(st.kind).run(st, c);
        switch (o.what) {
            case StepOutcome::Running: return Status::Running;
            case StepOutcome::Failed:
                exitCode_ = o.exitCode;
                message_ = "script " + StepName(st) + ": " + o.why;
                return Status::Failed;
            case StepOutcome::Done: next_ = steps_.size(); return Status::Done;
            case StepOutcome::Over: break;
        }
        inStep_ = false;
        ++next_;
    }
    return Status::Done;
}

}  // namespace rw::app
