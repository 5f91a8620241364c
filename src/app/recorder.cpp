#include "app/recorder.h"

#include <fstream>

#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/probes.h"
#include "platform/runtime.h"

namespace rw::app {

using nlohmann::ordered_json;

namespace {

// A float as the queue held it, to the last bit (a double holds every float).
ordered_json Exact(float v) { return static_cast<double>(v); }

// The step that queues this event again, or null for one that another recorded
// event makes again (the release of everything when the focus goes).
ordered_json StepOf(const Input::Queued& e) {
    using T = Input::Queued::Type;
    static const char* kButtons[] = {"left", "right", "middle"};
    switch (e.type) {
        case T::MouseButton:
            return {{"mouse", e.down ? "down" : "up"}, {"button", kButtons[e.code]}, {"x", Exact(e.pixel.x)}, {"y", Exact(e.pixel.y)}};
        case T::MouseMove:
            return {{"mouse", "move"}, {"x", Exact(e.pixel.x)}, {"y", Exact(e.pixel.y)}};
        case T::TouchDown:
        case T::TouchMove:
        case T::TouchUp: {
            const char* what = e.type == T::TouchDown ? "down" : e.type == T::TouchMove ? "move" : "up";
            return {{"touch", what}, {"finger", e.finger}, {"x", Exact(e.pixel.x)}, {"y", Exact(e.pixel.y)}};
        }
        case T::Key:
            return {{"key", KeyName(static_cast<Key>(e.code))}, {"action", e.down ? "down" : "up"}};
        case T::Scroll:
            return {{"scroll", Exact(e.amount)}};
        case T::ReleaseAll:
            break;
    }
    return nullptr;
}

}  // namespace

struct SessionRecorder::Log {
    struct Frame {
        double dt = 0;
        int width = 0, height = 0;
        std::vector<ordered_json> before;  // steps delivered before the frame
    };
    ordered_json head;
    std::vector<Frame> frames;
    std::vector<ordered_json> pending;  // until the next frame begins
    bool inFrame = false;
    bool closed = false;
    double seconds = 0;

    void Add(ordered_json step) {
        if (closed || step.is_null()) return;
        if (inFrame) frames.back().before.push_back(std::move(step));
        else pending.push_back(std::move(step));
    }
};

const std::vector<std::string>& SessionRecorder::EndProbes() {
    static const std::vector<std::string> kProbes = {
        "phase",          "level",         "player.water",    "player.position", "player.lambda",
        "gold.flower",    "gold.total",    "prefs.Gold",      "prefs.CurrentLevel", "enemies.alive",
        "enemies.dead",   "droplets.left", "gates.crossed",   "camera.position",  "shop.state",
        "flowers.kind",   "flowers.growth"};
    return kProbes;
}

SessionRecorder::SessionRecorder(Runtime& runtime, std::uint64_t seed, double dt, std::string store)
    : log_(std::make_shared<Log>()), runtime_(runtime) {
    ordered_json ints = ordered_json::object(), floats = ordered_json::object();
    for (const auto& [key, v] : runtime.prefs().values()) {
        if (auto* i = std::get_if<std::int32_t>(&v)) ints[key] = *i;
        else floats[key] = Exact(std::get<float>(v));
    }
    const bool leftHanded = runtime.prefs().GetInt("LeftHanded", 0) != 0;
    log_->head = {{"format", 1},
                  {"seed", seed},
                  {"dt", dt},
                  {"screen", {runtime.screen().width, runtime.screen().height}},
                  {"leftHanded", leftHanded},
                  {"store", store.empty() ? ordered_json(nullptr) : ordered_json(store)},
                  {"prefs", {{"ints", ints}, {"floats", floats}}}};

    // The hooks may outlive this object inside the runtime: they hold the log, not it.
    std::shared_ptr<Log> log = log_;
    runtime.Service<Input>().onQueue = [log](const Input::Queued& e) { log->Add(StepOf(e)); };
    runtime.pauseHooks().push_back([log](bool paused) { log->Add({{"app", paused ? "pause" : "resume"}}); });
    runtime.focusHooks().push_back([log](bool focused) { log->Add({{"app", focused ? "focus-gained" : "focus-lost"}}); });
    runtime.Service<DevUi>().onPressed = [log](const std::string& label) {
        if (label != "Save replay") log->Add({{"devui", label}, {"action", "press"}});
    };
    runtime.Service<Probes>().onSet = [log](const std::string& name, const nlohmann::json& value) {
        log->Add({{"set", {{name, ordered_json::parse(value.dump())}}}});
    };
}

SessionRecorder::~SessionRecorder() {
    log_->closed = true;
    runtime_.Service<Input>().onQueue = nullptr;
    runtime_.Service<DevUi>().onPressed = nullptr;
    runtime_.Service<Probes>().onSet = nullptr;
}

void SessionRecorder::BeforeFrame(double dt) {
    Log& l = *log_;
    l.frames.push_back({dt, 0, 0, std::move(l.pending)});
    l.pending.clear();
    l.inFrame = true;
}

void SessionRecorder::AfterFrame() {
    Log& l = *log_;
    if (!l.inFrame) return;
    l.frames.back().width = runtime_.screen().width;
    l.frames.back().height = runtime_.screen().height;
    l.seconds += l.frames.back().dt;
    l.inFrame = false;
}

void SessionRecorder::Add(const nlohmann::json& step) { log_->Add(ordered_json::parse(step.dump())); }

long long SessionRecorder::frames() const { return static_cast<long long>(log_->frames.size()); }
double SessionRecorder::seconds() const { return log_->seconds; }

std::string SessionRecorder::Document() const {
    const Log& l = *log_;
    // One step a line: a recording reads and compares line by line.
    std::string out = "{\"replay\": " + l.head.dump() + ",\n\"steps\": [\n";
    bool first = true;
    auto put = [&](const ordered_json& step) {
        if (!first) out += ",\n";
        first = false;
        out += step.dump();
    };
    double dt = l.head["dt"].get<double>();
    int width = l.head["screen"][0].get<int>(), height = l.head["screen"][1].get<int>();
    long long run = 0;  // frames with nothing new before them, run together
    auto flush = [&] {
        if (run > 0) put({{"frames", run}});
        run = 0;
    };
    for (const Log::Frame& f : l.frames) {
        const bool inHand = f.width == 0;  // saved from inside this frame
        const int w = inHand ? runtime_.screen().width : f.width, h = inHand ? runtime_.screen().height : f.height;
        const bool newDt = f.dt != dt, newScreen = w != width || h != height;
        if (f.before.empty() && !newDt && !newScreen) {
            ++run;
            continue;
        }
        flush();
        for (const ordered_json& s : f.before) put(s);
        if (newDt) put({{"dt", f.dt}});
        if (newScreen) put({{"screen", {w, h}}});
        dt = f.dt;
        width = w;
        height = h;
        run = 1;
    }
    flush();
    for (const ordered_json& s : l.pending) put(s);
    // The state it ended in, for the replay to reach again.
    ordered_json expect = ordered_json::object();
    const Probes& probes = runtime_.Service<Probes>();
    for (const std::string& name : EndProbes())
        if (auto v = probes.Get(name)) expect[name] = ordered_json::parse(v->dump());
    if (!expect.empty()) put({{"expect", expect}});
    if (runtime_.quitRequested()) put({{"app", "quit"}});
    out += "\n]}\n";
    return out;
}

bool SessionRecorder::Write(const std::string& path, std::string& error) const {
    const std::string text = Document();
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f || !(f << text) || !f.flush()) {
            error = "cannot write \"" + path + "\"";
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write \"" + path + "\"";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace rw::app
