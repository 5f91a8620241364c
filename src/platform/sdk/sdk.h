#pragma once
// Local stand-ins for the analytics and social SDKs. The game is offline: they
// answer as the real ones would after a successful start, and record every call
// the game makes, in order, so that tests can check the game's sequence.
//
// Both outlive scenes (runtime services), as the real SDKs outlive the game's
// scene reloads: the social SDK, once initialised, stays so for the whole run.
#include <functional>
#include <string>
#include <vector>

namespace rw {

class Runtime;

// The calls made to either SDK, in order: "Analytics.Initialize",
// "Social.IsInitialized", "Social.ActivateApp", "Social.Init", and what the social
// SDK reports back: "Social.InitComplete", "Social.Hidden", "Social.Shown".
class SdkCalls {
public:
    void Add(std::string call) { lines_.push_back(std::move(call)); }
    const std::vector<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

class Analytics {
public:
    static void Install(Runtime& runtime);  // after SdkCalls
    void Initialize();
    bool initialized() const { return initialized_; }

private:
    SdkCalls* calls_ = nullptr;
    bool initialized_ = false;
};

class Social {
public:
    using InitDelegate = std::function<void()>;
    using HideDelegate = std::function<void(bool shown)>;

    // Adds the service and lets it watch the application's pause and focus (after SdkCalls).
    static void Install(Runtime& runtime);

    bool IsInitialized();
    void ActivateApp();
    // Initialises at once and calls `onInitComplete` before returning. From then
    // on, `onVisibility(false)` when the game is covered (the application paused
    // or its window unfocused) and `onVisibility(true)` when it is uncovered again,
    // once per change. The delegates are kept for the life of the runtime, like the
    // real SDK's: they must not capture objects of a scene, which a reload destroys.
    void Init(InitDelegate onInitComplete, HideDelegate onVisibility);

    // What the SDK does when it covers the game (its own overlay) or uncovers it:
    // the visibility delegate with `shown`, recorded like the others. False when
    // no Init has given a delegate.
    bool ReportVisibility(bool shown);

    // The next Init completes without initialising, as a failed start would.
    bool failNextInit = false;
    bool gameShown() const { return !paused_ && focused_; }
    int activations() const { return activations_; }

private:
    void Observe(bool paused, bool focused);

    SdkCalls* calls_ = nullptr;
    bool initialized_ = false;
    bool paused_ = false;
    bool focused_ = true;
    int activations_ = 0;
    HideDelegate onVisibility_;
};

// Both stand-ins and the record of their calls.
void InstallSdks(Runtime& runtime);

}  // namespace rw
