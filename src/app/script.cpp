#include "app/script.h"

#include <cmath>
#include <ostream>

#include "platform/json_read.h"
#include "platform/log.h"
#include "platform/probes.h"
#include "platform/runtime.h"

namespace rw::app {

using nlohmann::json;

namespace {

std::string Describe(int index, const json& step) {
    std::string s = step.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return "step " + std::to_string(index + 1) + " " + s;
}

// Every action a step may name, in the order of ScriptStep::Kind.
constexpr const char* kActionNames[] = {"wait", "frames", "until", "click", "pointer", "key", "app", "set", "print", "devui"};

bool IsPhase(const std::string& p) {
    for (const char* n : kPhaseNames)
        if (p == n) return true;
    return false;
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
        ScriptStep st{};
        st.index = i;
        const std::string action = log::OneLine(s.begin().key());
        std::vector<std::string> actions;
        for (const char* a : kActionNames)
            if (s.contains(a)) actions.push_back(a);
        if (actions.size() > 1)
            return fail("a step has one action, this one has \"" + actions[0] + "\" and \"" + actions[1] + "\"");
        auto number = [&](const json& v, double lo, double hi, double& to) {
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
                return false;
            to = v.get<double>();
            return true;
        };
        if (s.contains("wait")) {
            st.kind = ScriptStep::Kind::Wait;
            if (s.size() != 1 || !number(s["wait"], 0, 86400, st.seconds)) return fail("\"wait\" takes seconds, 0 or more");
        } else if (s.contains("frames")) {
            st.kind = ScriptStep::Kind::Frames;
            if (s.size() != 1 || !s["frames"].is_number_integer() || s["frames"].get<long long>() < 0)
                return fail("\"frames\" takes a whole number, 0 or more");
            st.frames = s["frames"].get<long long>();
        } else if (s.contains("until")) {
            st.kind = ScriptStep::Kind::Until;
            if (!s["until"].is_string() || !IsPhase(s["until"].get<std::string>()))
                return fail("\"until\" takes one of Menu, Intro, Active, Watering, End");
            st.text = s["until"].get<std::string>();
            st.seconds = 60;
            if (s.contains("timeout") && !number(s["timeout"], 0, 86400, st.seconds)) return fail("\"timeout\" takes seconds");
            if (s.size() > (s.contains("timeout") ? 2u : 1u)) return fail("\"until\" takes only \"timeout\" beside it");
        } else if (s.contains("click")) {
            st.kind = ScriptStep::Kind::Click;
            if (s.size() != 1 || !s["click"].is_string() || s["click"].get<std::string>().empty())
                return fail("\"click\" takes an object name");
            st.text = s["click"].get<std::string>();
        } else if (s.contains("pointer")) {
            st.kind = ScriptStep::Kind::Pointer;
            const json& p = s["pointer"];
            if (!p.is_string() || (p != "down" && p != "move" && p != "up")) return fail("\"pointer\" takes down, move or up");
            double x = 0, y = 0;
            if (!s.contains("x") || !s.contains("y") || !number(s["x"], -1e5, 1e5, x) || !number(s["y"], -1e5, 1e5, y) || s.size() != 3)
                return fail("\"pointer\" needs \"x\" and \"y\" in pixels");
            st.text = p.get<std::string>();
            st.point = {static_cast<float>(x), static_cast<float>(y)};
        } else if (s.contains("key")) {
            st.kind = ScriptStep::Kind::Key;
            const json& k = s["key"];
            if (s.size() != 1 || !k.is_string() || (k != "Escape" && k != "LeftAlt" && k != "LeftControl"))
                return fail("\"key\" takes Escape, LeftAlt or LeftControl");
            st.text = k.get<std::string>();
        } else if (s.contains("app")) {
            st.kind = ScriptStep::Kind::App;
            const json& a = s["app"];
            if (s.size() != 1 || !a.is_string() ||
                (a != "pause" && a != "resume" && a != "focus-lost" && a != "focus-gained" && a != "quit"))
                return fail("\"app\" takes pause, resume, focus-lost, focus-gained or quit");
            st.text = a.get<std::string>();
        } else if (s.contains("devui")) {
            st.kind = ScriptStep::Kind::DevUi;
            if (s.size() != 1 || !s["devui"].is_string() || s["devui"].get<std::string>().empty())
                return fail("\"devui\" takes the label of a developer overlay button");
            st.text = s["devui"].get<std::string>();
        } else if (s.contains("set")) {
            st.kind = ScriptStep::Kind::Set;
            if (s.size() != 1 || !s["set"].is_object() || s["set"].empty()) return fail("\"set\" takes {\"PROBE\": VALUE, ...}");
            st.values = s["set"];
        } else if (s.contains("print")) {
            st.kind = ScriptStep::Kind::Print;
            const json& p = s["print"];
            if (s.size() != 1 || !p.is_array() || p.empty()) return fail("\"print\" takes a list of probe names");
            for (const json& n : p)
                if (!n.is_string()) return fail("\"print\" takes a list of probe names");
            st.values = p;
        } else {
            return fail("unknown action \"" + action + "\"");
        }
        out.steps.push_back(std::move(st));
        ++i;
    }
    return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Runtime& runtime, ScriptDriver& driver, std::ostream& out)
    : steps_(std::move(steps)), runtime_(runtime), driver_(driver), out_(out) {}

std::string ScriptRunner::StepName(const ScriptStep& step) const {
    return "step " + std::to_string(step.index + 1) + " (" + kActionNames[static_cast<int>(step.kind)] + ")";
}

ScriptRunner::Status ScriptRunner::Fail(int code, const ScriptStep& step, const std::string& what) {
    exitCode_ = code;
    message_ = "script " + StepName(step) + ": " + what;
    return Status::Failed;
}

ScriptRunner::Status ScriptRunner::Advance(double frameSeconds) {
    Probes& probes = runtime_.Service<Probes>();
    while (next_ < steps_.size()) {
        const ScriptStep& st = steps_[next_];
        const bool fresh = !inStep_;
        inStep_ = true;
        using K = ScriptStep::Kind;
        switch (st.kind) {
            case K::Wait:
                if (fresh) elapsed_ = 0;
                else elapsed_ += frameSeconds;
                if (elapsed_ + 1e-9 < st.seconds) return Status::Running;
                break;
            case K::Frames:
                if (fresh) framesLeft_ = st.frames;
                if (framesLeft_-- > 0) return Status::Running;
                break;
            case K::Until: {
                if (fresh) elapsed_ = 0;
                else elapsed_ += frameSeconds;
                auto phase = probes.Get("phase");
                if (phase && *phase == st.text) break;
                if (elapsed_ >= st.seconds) {
                    return Fail(3, st, "phase " + st.text + " not reached within " + std::to_string(st.seconds) +
                                           " s (phase is " + (phase ? phase->dump() : std::string("unknown")) + ")");
                }
                return Status::Running;
            }
            case K::Click:
            case K::Key:
                // A tap: press, one frame, release, one frame, so that what it does has
                // happened before the next step looks.
                if (fresh) {
                    phase_ = 0;
                    if (st.kind == K::Click) {
                        std::string why;
                        auto centre = driver_.WidgetCenter(st.text, why);
                        if (!centre) return Fail(2, st, why);
                        point_ = *centre;
                        driver_.Pointer("down", point_);
                    } else {
                        driver_.Key(st.text, true);
                    }
                    return Status::Running;
                }
                if (phase_ == 0) {
                    phase_ = 1;
                    if (st.kind == K::Click)
                        driver_.Pointer("up", point_);
                    else
                        driver_.Key(st.text, false);
                    return Status::Running;
                }
                break;
            case K::DevUi:
                // The press, the pass that takes it, and one more frame for what it asked
                // for (a scene load happens at the start of the next frame).
                if (fresh) {
                    phase_ = 0;
                    driver_.DevUiPress(st.text);
                    return Status::Running;
                }
                if (phase_ == 0) {
                    if (!driver_.DevUiPressTaken(st.text))
                        return Fail(2, st, "the developer overlay showed no button \"" + st.text +
                                               "\" (is it open? {\"key\": \"Escape\"} opens it)");
                    phase_ = 1;
                    return Status::Running;
                }
                break;
            case K::Pointer:
                driver_.Pointer(st.text, st.point);
                break;
            case K::App:
                if (st.text == "pause") runtime_.Pause(true);
                else if (st.text == "resume") runtime_.Pause(false);
                else if (st.text == "focus-lost") runtime_.Focus(false);
                else if (st.text == "focus-gained") runtime_.Focus(true);
                else {
                    runtime_.Quit();
                    next_ = steps_.size();
                    return Status::Done;
                }
                break;
            case K::Set:
                for (auto& [name, value] : st.values.items()) {
                    std::string err = probes.Set(name, value);
                    if (!err.empty()) return Fail(2, st, err);
                }
                break;
            case K::Print: {
                json line = json::object();
                for (const json& n : st.values) {
                    const std::string name = n.get<std::string>();
                    auto v = probes.Get(name);
                    if (!v) return Fail(2, st, "unknown probe \"" + name + "\"");
                    line[name] = *v;
                }
                out_ << line.dump() << '\n' << std::flush;
                break;
            }
        }
        inStep_ = false;
        ++next_;
    }
    return Status::Done;
}

}  // namespace rw::app
