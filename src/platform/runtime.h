#pragma once
// The runtime: owns the current scene and everything that outlives it (time,
// pacing, the preferences store, random numbers, the presentation backend), and
// runs one frame of the loop at a time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace rw {

class Runtime;

// What the frame loop needs from the outside world: the window and its events, or
// nothing at all (headless and tests). Later layers extend it with rendering.
class Backend {
public:
    virtual ~Backend() = default;
    // Step 1: turn platform events into input edges and application events.
    virtual void PollEvents(Runtime& runtime) {}
    // Step 9: draw the scene; `interpolation` is the fraction of a physics step
    // elapsed since the last one.
    virtual void Render(Runtime& runtime, Scene& scene) {}
    // Step 11: wait as the pacing asks (a headless backend never waits).
    virtual void Pace(const FramePacing& pacing, double frameStartSeconds) {}
    // Whether anything may look at what the scene would draw. What only shows, and no
    // rule reads (particles), is not worked out when nothing does. Tests and tools
    // read the scene directly, so the bare backend says yes.
    virtual bool Shows() const { return true; }
};

// The drawable surface in pixels, origin at the top left (a window, or the size a
// headless run pretends to have).
struct Screen {
    int width = 540;
    int height = 1170;
};

using SceneBuilder = std::function<void(Scene&)>;
using SystemFactory = std::function<std::unique_ptr<SceneSystem>(Scene&)>;

class Runtime {
public:
    explicit Runtime(PreferencesStore prefs = {}, std::uint64_t seed = 1);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Scenes by name; loading happens at the start of the next frame.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes_.contains(name); }
    void LoadScene(const std::string& name);
    // Loads at once (start-up and tests); throws if the name is unknown.
    void LoadSceneNow(const std::string& name);
    void AddSystemFactory(SystemFactory factory) { systemFactories_.push_back(std::move(factory)); }

    // One frame of the loop with this much real time since the last.
    void Frame(double realDeltaSeconds);
    // Application events, delivered to every component.
    void Pause(bool paused);
    void Focus(bool focused);
    void Quit();  // quit callbacks now; the loop ends after this frame
    bool quitRequested() const { return quitRequested_; }

    Scene& scene() { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    Time& time() { return time_; }
    FramePacing& pacing() { return pacing_; }
    Screen& screen() { return screen_; }
    PreferencesStore& prefs() { return prefs_; }
    Random& random() { return random_; }
    void SetBackend(std::unique_ptr<Backend> backend);
    Backend& backend() { return *backend_; }

    // Services that outlive scenes (input, audio output, probes, the loaded content),
    // one per type. Every one is made at start (InstallRuntimeServices, then the app's
    // InstallServices; the tests' TestRuntime does the same) and reached only through
    // Service<T>(). A missing service is a programming error: Service<T>() writes one
    // line naming it and throws MissingService.
    template <class T>
    T& AddService(std::shared_ptr<T> service) {  // replaces one of the same type
        T& ref = *service;
        services_[std::type_index(typeid(T))] = std::move(service);
        servicesVersion_ = NewServicesVersion();
        return ref;
    }
    template <class T>
    T& Service() const {
        // Components ask for the same few services every frame, and the map compares
        // type names: each thread keeps the last answer for each type, good while this
        // runtime's services are the ones it was found among (versions are never reused,
        // not even by a later runtime at the same address).
        struct Last {
            std::uint64_t version = 0;
            T* service = nullptr;
        };
        thread_local Last last;
        if (last.version == servicesVersion_) return *last.service;
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end()) FailMissing("service", typeid(T));
        last = {servicesVersion_, static_cast<T*>(it->second.get())};
        return *last.service;
    }
    // For the few services a run may go without (a sprite library, the developer overlay).
    template <class T>
    bool HasService() const {
        return services_.contains(std::type_index(typeid(T)));
    }

    // Hooks that layers above the core may attach to frame stages (input edges at
    // the very start of a frame, for instance) without the core knowing them.
    // beforeFrame runs right after the backend has polled the platform's events.
    std::vector<std::function<void()>>& beforeFrame() { return beforeFrame_; }
    // Observers of pause and focus outside the scene (services that outlive it),
    // called after the components have had theirs.
    std::vector<std::function<void(bool)>>& pauseHooks() { return pauseHooks_; }
    std::vector<std::function<void(bool)>>& focusHooks() { return focusHooks_; }
    // Called on every scene load once the old scene is gone and before the new one is
    // built, with the new scene's name.
    std::vector<std::function<void(const std::string&)>>& loadHooks() { return loadHooks_; }
    // Scaled time not yet taken by a fixed step, kept between frames (a replay that
    // starts mid-session sets it as it was).
    double fixedAccumulator() const { return fixedAccumulator_; }
    void SetFixedAccumulator(double seconds) { fixedAccumulator_ = seconds; }

private:
    void DoLoad(const std::string& name);

    std::map<std::string, SceneBuilder> scenes_;
    std::vector<SystemFactory> systemFactories_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    Time time_;
    FramePacing pacing_;
    Screen screen_;
    PreferencesStore prefs_;
    Random random_;
    std::unique_ptr<Backend> backend_;
    std::vector<std::function<void()>> beforeFrame_;
    std::vector<std::function<void(bool)>> pauseHooks_;
    std::vector<std::function<void(bool)>> focusHooks_;
    std::vector<std::function<void(const std::string&)>> loadHooks_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    static std::uint64_t NewServicesVersion();
    std::uint64_t servicesVersion_ = NewServicesVersion();  // a new one whenever services_ changes
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
};

}  // namespace rw
