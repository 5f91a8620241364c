/*
 * Runs the game: it owns the current scene and the backend, and drives both through one frame at a
 * time. Frame sets the clock, lets the backend poll, carries out a waiting load, then takes the
 * scene through its stages before rendering and pacing. The order matters, since later stages read
 * what earlier ones leave in the shared Time. Pause, focus and quit go to the scene first and, for
 * the first two, then to the hooks.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "platform/log.h"

namespace rw {

void FailMissing(const char* kind, const std::type_info& type) {
    std::string name = type.name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    // type_info names may be mangled; the readable form is allocated with malloc, so it is
    // released with free.
    if (char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        if (status == 0) name = readable;
        std::free(readable);
    }
#endif
    const std::string line = std::string("no ") + kind + " " + name +
                             ": every service is installed at start (InstallRuntimeServices, app::InstallServices)";
    log::Error(line);
    throw MissingService(line);
}

Runtime::Runtime(PreferencesStore prefs, std::uint64_t seed)
    : prefs_(std::move(prefs)), random_(seed), backend_(std::make_unique<Backend>()) {}

// The scene goes first, while the members its objects may still call on are alive.
Runtime::~Runtime() { scene_.reset(); }

std::uint64_t Runtime::NewServicesVersion() {
    // Shared by all runtimes, so no two calls get the same number; relaxed order is enough for
    // uniqueness.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Runtime::SetBackend(std::unique_ptr<Backend> backend) {
    // Null installs a plain Backend, so Frame can use backend_ without checking it.
    backend_ = backend ? std::move(backend) : std::make_unique<Backend>();
    if (scene_) scene_->BackendChanged();
}

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

void Runtime::LoadScene(const std::string& name) {
    if (!scenes_.contains(name)) {
        log::Error("no scene named \"" + name + "\"");
        return;
    }
    // Recorded for Frame to carry out, so the running scene isn't destroyed under its caller; a
    // later request replaces this one.
    pendingLoad_ = name;
}

void Runtime::LoadSceneNow(const std::string& name) {
    if (!scenes_.contains(name)) throw std::invalid_argument("no scene named \"" + name + "\"");
    DoLoad(name);
}

void Runtime::DoLoad(const std::string& name) {
    pendingLoad_.reset();
    scene_.reset();  // every object of the old scene goes, with its disable callbacks
    for (auto& hook : loadHooks_) hook(name);
    scene_ = std::make_unique<Scene>(*this, name);
    // Systems are added before the builder runs, so it can already find them.
    for (auto& make : systemFactories_) scene_->AddSystem(make(*scene_));
    const SceneBuilder& build = scenes_.at(name);
    scene_->Build([&] { build(*scene_); });
}

void Runtime::Frame(double realDelta) {
    const double frameStart = NowSeconds();
    Time& t = time_;
    // Limiting the step bounds the physics work after a long stall; sinceStartup below still takes
    // the full delta.
    t.unscaledDeltaTime = static_cast<float>(std::clamp(realDelta, 0.0, static_cast<double>(Time::kMaxDelta)));
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.sinceStartup += realDelta;
    ++t.frameCount;

    // 1. Platform events: pause, focus, quit, then input edges from the events
    // polled just now (polling after the edges would hold every press back a frame).
    backend_->PollEvents(*this);
    for (auto& hook : beforeFrame_) hook();
    // 2. A load asked for during the previous frame.
    if (pendingLoad_) DoLoad(*pendingLoad_);
    if (!scene_) return;
    Scene& s = *scene_;
    // 3. First runs.
    s.RunFirstRuns();
    // 4. Fixed physics steps for the scaled time that has built up.
    fixedAccumulator_ += t.deltaTime;
    const double step = t.fixedDeltaTime;
    const float frameDelta = t.deltaTime;
    // The small tolerance stops rounding from delaying a step that is due. With a step of 0.02 and
    // 0.05 built up, two steps run, 0.01 remains and interpolation is 0.5.
    while (fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        t.inFixedStep = true;
        // Code in a fixed step reads the fixed delta from deltaTime; the frame's own value is put
        // back afterwards.
        t.deltaTime = t.fixedDeltaTime;
        s.RunPhysicsStepCallbacks();
        s.StepSystemsFixed(t.fixedDeltaTime);
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    t.interpolation = static_cast<float>(fixedAccumulator_ / step);
    // 5-8. Ticks, routines, tweens, late ticks.
    s.RunTicks();
    s.RunRoutines();
    s.AnimateSystems(t.deltaTime);
    s.RunLateTicks();
    // 9. Render.
    backend_->Render(*this, s);
    // 10. Destroyed objects go.
    s.EndFrame();
    // 11. Pacing.
    backend_->Pace(pacing_, frameStart);
}

void Runtime::Pause(bool paused) {
    if (scene_) scene_->BroadcastPause(paused);
    for (auto& hook : pauseHooks_) hook(paused);
}

void Runtime::Focus(bool focused) {
    if (scene_) scene_->BroadcastFocus(focused);
    for (auto& hook : focusHooks_) hook(focused);
}

void Runtime::Quit() {
    if (quitRequested_) return;
    // Set before the broadcast, so a handler that calls Quit again returns at once.
    quitRequested_ = true;
    if (scene_) scene_->BroadcastQuit();
}

}  // namespace rw
