#include "app/recorder.h"

#include <algorithm>
#include <cstdio>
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

// The store's values as a recording's head holds them.
ordered_json PrefsCopy(const PreferencesStore& prefs) {
    ordered_json ints = ordered_json::object(), floats = ordered_json::object();
    for (const auto& [key, v] : prefs.values()) {
        if (auto* i = std::get_if<std::int32_t>(&v)) ints[key] = *i;
        else floats[key] = Exact(std::get<float>(v));
    }
    return {{"ints", ints}, {"floats", floats}};
}

ordered_json InputJson(const Input::State& s) {
    ordered_json keys = ordered_json::array();
    for (int i = 0; i < kKeyCount; ++i)
        if (s.keysHeld[i]) keys.push_back(KeyName(static_cast<Key>(i)));
    return {{"owner", s.owner},       {"finger", s.finger},
            {"held", s.pointerHeld},  {"hovering", s.hovering},
            {"x", Exact(s.pointerPosition.x)}, {"y", Exact(s.pointerPosition.y)},
            {"keys", keys},           {"secondary", s.secondaryHeld},
            {"middle", s.middleHeld}};
}

}  // namespace

struct SessionRecorder::Log {
    struct Frame {
        double dt = 0;
        int width = 0, height = 0;
        std::vector<ordered_json> before;  // steps delivered before the frame
        // Where the frame began, for a replay that starts at it.
        double at = 0;  // session seconds
        Time time;
        double accumulator = 0;
        Input::State input;
    };
    // A scene load during a frame: the game is rebuilt from the store there, so a
    // replay may start at that frame from what the runtime kept across the load.
    struct StartPoint {
        std::size_t frame;
        std::string scene, random;
        ordered_json prefs;
    };
    ordered_json head;
    std::vector<Frame> frames;
    std::vector<StartPoint> starts;
    std::vector<ordered_json> pending;  // until the next frame begins
    bool inFrame = false;
    bool closed = false;
    bool wholeSession = true;
    std::size_t dropped = 0;  // frames let go from the front
    nlohmann::json phase;  // as the last frame left it
    double seconds = 0;

    void Add(ordered_json step) {
        if (closed || step.is_null()) return;
        if (inFrame) frames.back().before.push_back(std::move(step));
        else pending.push_back(std::move(step));
    }
    // Start points that a later one has made useless for a window of `window` seconds.
    void Prune(double window) {
        while (starts.size() > 1 && frames[starts[1].frame].at <= seconds - window) starts.erase(starts.begin());
        // Without a whole session to write, the frames before the start point in use go.
        if (wholeSession || starts.empty() || frames[starts[0].frame].at > seconds - window) return;
        const std::size_t drop = starts[0].frame;
        if (drop < 600) return;  // now and then, not every frame
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(drop));
        for (StartPoint& p : starts) p.frame -= drop;
        dropped += drop;
    }
};

const std::vector<std::string>& SessionRecorder::EndProbes() {
    static const std::vector<std::string> kProbes = {
        "phase",          "level",         "player.water",    "player.position", "player.lambda",
        "gold.flower",    "gold.total",    "prefs.Gold",      "prefs.CurrentLevel", "enemies.alive",
        "enemies.dead",   "enemies.list",  "droplets.left",   "gates.crossed",    "camera.position",
        "camera.rotation", "shop.state",   "flowers.kind",    "flowers.growth"};
    return kProbes;
}

SessionRecorder::SessionRecorder(Runtime& runtime, std::uint64_t seed, double dt, std::string store, bool wholeSession)
    : log_(std::make_shared<Log>()), runtime_(runtime) {
    log_->wholeSession = wholeSession;
    const bool leftHanded = runtime.prefs().GetInt("LeftHanded", 0) != 0;
    log_->head = {{"format", 1},
                  {"seed", seed},
                  {"dt", dt},
                  {"screen", {runtime.screen().width, runtime.screen().height}},
                  {"leftHanded", leftHanded},
                  {"store", store.empty() ? ordered_json(nullptr) : ordered_json(store)},
                  {"prefs", PrefsCopy(runtime.prefs())}};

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
    Runtime* rt = &runtime;
    runtime.loadHooks().push_back([log, rt](const std::string& scene) {
        if (log->closed || !log->inFrame) return;  // the session's first load is its start anyway
        log->starts.push_back({log->frames.size() - 1, scene, rt->random().State(), PrefsCopy(rt->prefs())});
    });
}

SessionRecorder::~SessionRecorder() {
    log_->closed = true;
    runtime_.Service<Input>().onQueue = nullptr;
    runtime_.Service<DevUi>().onPressed = nullptr;
    runtime_.Service<Probes>().onSet = nullptr;
}

void SessionRecorder::BeforeFrame(double dt) {
    Log& l = *log_;
    l.frames.push_back({dt, 0, 0, std::move(l.pending), l.seconds, runtime_.time(), runtime_.fixedAccumulator(),
                        runtime_.Service<Input>().Snapshot()});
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
    l.Prune(kSaveSeconds);
    // A change of phase is a checkpoint: the replay must pass through the same state
    // there, not only end in it, so that a change of behaviour shows where it began.
    const Probes& probes = runtime_.Service<Probes>();
    auto phase = probes.Get("phase");
    if (phase && *phase != l.phase) {
        if (!l.phase.is_null() || l.frames.size() > 1) l.Add({{"expect", EndState(probes)}});
        l.phase = *phase;
    }
}

ordered_json SessionRecorder::EndState(const Probes& probes) {
    ordered_json state = ordered_json::object();
    for (const std::string& name : EndProbes())
        if (auto v = probes.Get(name)) state[name] = ordered_json::parse(v->dump());
    return state;
}

void SessionRecorder::Add(const nlohmann::json& step) { log_->Add(ordered_json::parse(step.dump())); }

long long SessionRecorder::frames() const { return static_cast<long long>(log_->frames.size() + log_->dropped); }
double SessionRecorder::seconds() const { return log_->seconds; }

std::string SessionRecorder::Document(double lastSeconds) const {
    const Log& l = *log_;
    // From the session's start, or from the latest start point at least `lastSeconds` back.
    const Log::StartPoint* from = nullptr;
    for (const Log::StartPoint& p : l.starts)
        if (l.frames[p.frame].at <= l.seconds - lastSeconds || (l.dropped > 0 && !from)) from = &p;
    const std::size_t first = from ? from->frame : 0;

    ordered_json head = l.head;
    if (from) {
        const Log::Frame& f = l.frames[first];
        const Time& t = f.time;
        head["dt"] = f.dt;
        if (first > 0) head["screen"] = {l.frames[first - 1].width, l.frames[first - 1].height};
        head["prefs"] = from->prefs;
        head["start"] = {{"scene", from->scene},
                         {"frame", first + l.dropped},
                         {"time", {{"time", t.time},
                                   {"unscaledTime", t.unscaledTime},
                                   {"sinceStartup", t.sinceStartup},
                                   {"frameCount", t.frameCount},
                                   {"timeScale", Exact(t.timeScale)},
                                   {"fixedDeltaTime", Exact(t.fixedDeltaTime)},
                                   {"deltaTime", Exact(t.deltaTime)},
                                   {"unscaledDeltaTime", Exact(t.unscaledDeltaTime)},
                                   {"interpolation", Exact(t.interpolation)}}},
                         {"accumulator", f.accumulator},
                         {"random", from->random},
                         {"input", InputJson(f.input)}};
    }
    // One step a line: a recording reads and compares line by line.
    std::string out = "{\"replay\": " + head.dump() + ",\n\"steps\": [\n";
    bool firstStep = true;
    auto put = [&](const ordered_json& step) {
        if (!firstStep) out += ",\n";
        firstStep = false;
        out += step.dump();
    };
    double dt = head["dt"].get<double>();
    int width = head["screen"][0].get<int>(), height = head["screen"][1].get<int>();
    long long run = 0;  // frames with nothing new before them, run together
    auto flush = [&] {
        if (run > 0) put({{"frames", run}});
        run = 0;
    };
    for (std::size_t n = first; n < l.frames.size(); ++n) {
        const Log::Frame& f = l.frames[n];
        const bool inHand = f.width == 0;  // saved from inside this frame
        const int w = inHand ? runtime_.screen().width : f.width, h = inHand ? runtime_.screen().height : f.height;
        const bool newDt = f.dt != dt, newScreen = w != width || h != height;
        // A replay from a start point has not seen the frame before it: no check of it.
        auto counts = [&](const ordered_json& s) { return !(from && n == first && s.contains("expect")); };
        const bool news = std::any_of(f.before.begin(), f.before.end(), counts);
        if (!news && !newDt && !newScreen) {
            ++run;
            continue;
        }
        flush();
        for (const ordered_json& s : f.before)
            if (counts(s)) put(s);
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
    if (ordered_json expect = EndState(runtime_.Service<Probes>()); !expect.empty()) put({{"expect", expect}});
    if (runtime_.quitRequested()) put({{"app", "quit"}});
    out += "\n]}\n";
    return out;
}

bool SessionRecorder::Write(const std::string& path, std::string& error, double lastSeconds) const {
    const std::string text = Document(lastSeconds);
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
