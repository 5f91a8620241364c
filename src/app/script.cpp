#include "app/script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>

#include "platform/input/input.h"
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

bool IsPhase(const std::string& p) {
    for (const char* n : kPhaseNames)
        if (p == n) return true;
    return false;
}

// Where text that is not JSON breaks: in which step of "steps", counted as the
// parser met them, so that a damaged or cut-off recording names the step it lost.
std::string WhereItBreaks(const std::string& text) {
    int begun = 0;
    bool inSteps = false, open = false;
    std::string key;
    try {
        (void)json::parse(text, [&](int depth, json::parse_event_t ev, json& parsed) {
            using E = json::parse_event_t;
            if (depth == 1 && ev == E::key) key = parsed.get<std::string>();
            if (depth == 1 && ev == E::array_start) inSteps = key == "steps";
            if (depth == 1 && ev == E::array_end) inSteps = false;
            if (inSteps && depth == 2 && ev == E::object_start) ++begun, open = true;
            if (inSteps && depth == 2 && ev == E::object_end) open = false;
            return true;
        });
    } catch (const json::parse_error& e) {
        const bool cut = e.byte >= text.size();
        const std::string how = cut ? "the file ends" : "the text is damaged at byte " + std::to_string(e.byte);
        if (!inSteps) return "script: not valid JSON (" + how + " before the steps)";
        const int step = open ? begun : begun + 1;
        return "script step " + std::to_string(step) + ": not valid JSON (" + how +
               (open ? " inside it)" : " before it)");
    }
    return "script: not valid JSON";
}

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
    if (!integer("format", 1, 1, format)) return false;
    const auto seed = head.find("seed");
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
    return true;
}

}  // namespace

bool ProbeValuesMatch(const json& got, const json& expected) {
    if (got.is_number() && expected.is_number()) {
        const double a = got.get<double>(), b = expected.get<double>();
        return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    if (got.is_array() && expected.is_array()) {
        if (got.size() != expected.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!ProbeValuesMatch(got[i], expected[i])) return false;
        return true;
    }
    if (got.is_object() && expected.is_object()) {
        if (got.size() != expected.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!got.contains(it.key()) || !ProbeValuesMatch(got[it.key()], it.value())) return false;
        return true;
    }
    return got == expected;
}

ScriptParse ParseScript(const std::string& text) {
    ScriptParse out;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        out.error = WhereItBreaks(text);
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
        auto fail = [&](const std::string& what) {
            out.error = "script " + Describe(i, s) + ": " + what;
            out.steps.clear();
            return out;
        };
        if (!s.is_object() || s.empty()) return fail("a step is an object with one action");
        ScriptStep st{};
        st.index = i;
        const std::string action = s.begin().key();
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
            if (!k.is_string() || !KeyFromName(k.get<std::string>()))
                return fail("\"key\" takes Escape, LeftAlt or LeftControl");
            st.text = k.get<std::string>();
            if (s.contains("action")) {
                // One edge only, as a recording holds it.
                st.kind = ScriptStep::Kind::KeyEdge;
                const json& a = s["action"];
                if (s.size() != 2 || !a.is_string() || (a != "down" && a != "up"))
                    return fail("\"key\" with \"action\" takes down or up");
                st.code = a == "down";
            } else if (s.size() != 1) {
                return fail("\"key\" takes only \"action\" beside it");
            }
        } else if (s.contains("mouse") || s.contains("touch")) {
            const bool mouse = s.contains("mouse");
            st.kind = mouse ? ScriptStep::Kind::Mouse : ScriptStep::Kind::Touch;
            const json& a = s[mouse ? "mouse" : "touch"];
            if (!a.is_string() || (a != "down" && a != "move" && a != "up"))
                return fail(std::string(mouse ? "\"mouse\"" : "\"touch\"") + " takes down, move or up");
            st.text = a.get<std::string>();
            double x = 0, y = 0;
            if (!s.contains("x") || !s.contains("y") || !number(s["x"], -1e5, 1e5, x) || !number(s["y"], -1e5, 1e5, y))
                return fail("\"" + action + "\" needs \"x\" and \"y\" in pixels");
            st.point = {static_cast<float>(x), static_cast<float>(y)};
            std::size_t expected = 3;
            if (mouse && st.text != "move") {
                static const char* kButtons[] = {"left", "right", "middle"};
                const json& b = s.contains("button") ? s["button"] : json();
                st.code = -1;
                for (int n = 0; n < 3; ++n)
                    if (b == kButtons[n]) st.code = n;
                if (st.code < 0) return fail("\"mouse\" down and up take \"button\": left, right or middle");
                ++expected;
            } else if (!mouse) {
                if (!s.contains("finger") || !s["finger"].is_number_integer()) return fail("\"touch\" needs a \"finger\" number");
                st.finger = s["finger"].get<long long>();
                ++expected;
            }
            if (s.size() != expected) return fail("\"" + action + "\" has a field it does not take");
        } else if (s.contains("scroll")) {
            st.kind = ScriptStep::Kind::Scroll;
            if (s.size() != 1 || !number(s["scroll"], -1e4, 1e4, st.seconds)) return fail("\"scroll\" takes wheel notches");
        } else if (s.contains("dt")) {
            st.kind = ScriptStep::Kind::FrameTime;
            if (s.size() != 1 || !number(s["dt"], 0, 1, st.seconds) || st.seconds <= 0)
                return fail("\"dt\" takes a frame time above 0 and at most 1 second");
        } else if (s.contains("screen")) {
            st.kind = ScriptStep::Kind::ScreenSize;
            const json& v = s["screen"];
            double w = 0, h = 0;
            if (s.size() != 1 || !v.is_array() || v.size() != 2 || !number(v[0], 1, 16384, w) || !number(v[1], 1, 16384, h) ||
                w != std::floor(w) || h != std::floor(h))
                return fail("\"screen\" takes [WIDTH, HEIGHT] in whole pixels");
            st.point = {static_cast<float>(w), static_cast<float>(h)};
        } else if (s.contains("expect")) {
            st.kind = ScriptStep::Kind::Expect;
            if (s.size() != 1 || !s["expect"].is_object() || s["expect"].empty())
                return fail("\"expect\" takes {\"PROBE\": VALUE, ...}");
            st.values = s["expect"];
        } else if (s.contains("app")) {
            st.kind = ScriptStep::Kind::App;
            const json& a = s["app"];
            if (s.size() != 1 || !a.is_string() ||
                (a != "pause" && a != "resume" && a != "focus-lost" && a != "focus-gained" && a != "quit"))
                return fail("\"app\" takes pause, resume, focus-lost, focus-gained or quit");
            st.text = a.get<std::string>();
        } else if (s.contains("devui")) {
            st.kind = ScriptStep::Kind::DevUi;
            if (!s["devui"].is_string() || s["devui"].get<std::string>().empty())
                return fail("\"devui\" takes the label of a developer overlay button");
            st.text = s["devui"].get<std::string>();
            if (s.contains("action")) {
                st.kind = ScriptStep::Kind::DevUiPress;
                if (s.size() != 2 || s["action"] != "press") return fail("\"devui\" with \"action\" takes press");
            } else if (s.size() != 1) {
                return fail("\"devui\" takes only \"action\" beside it");
            }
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
    static const char* names[] = {"wait",  "frames", "until", "click", "pointer", "key",   "app",    "set", "print",
                                  "devui", "mouse",  "touch", "scroll", "key",    "dt",    "screen", "devui", "expect"};
    return "step " + std::to_string(step.index + 1) + " (" + names[static_cast<int>(step.kind)] + ")";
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
            case K::Mouse: {
                Input& in = runtime_.Service<Input>();
                if (st.text == "move") in.QueueMouseMove(st.point);
                else in.QueueMouseButton(static_cast<MouseButton>(st.code), st.text == "down", st.point);
                break;
            }
            case K::Touch: {
                Input& in = runtime_.Service<Input>();
                if (st.text == "down") in.QueueTouchDown(st.finger, st.point);
                else if (st.text == "move") in.QueueTouchMove(st.finger, st.point);
                else in.QueueTouchUp(st.finger, st.point);
                break;
            }
            case K::Scroll:
                runtime_.Service<Input>().QueueScroll(static_cast<float>(st.seconds));
                break;
            case K::KeyEdge:
                runtime_.Service<Input>().QueueKey(*KeyFromName(st.text), st.code != 0);
                break;
            case K::FrameTime:
                frameTime_ = st.seconds;
                break;
            case K::ScreenSize:
                runtime_.screen() = {static_cast<int>(st.point.x), static_cast<int>(st.point.y)};
                break;
            case K::DevUiPress:
                driver_.DevUiPress(st.text);
                break;
            case K::Expect:
                // In name order; the first that differs ends the run.
                for (auto& [name, want] : st.values.items()) {
                    auto v = probes.Get(name);
                    if (!v) return Fail(2, st, "unknown probe \"" + name + "\"");
                    if (!ProbeValuesMatch(*v, want))
                        return Fail(4, st, name + " is " + v->dump() + ", expected " + want.dump());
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
