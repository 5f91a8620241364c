/*
 * Both services write to one shared SdkCalls log and keep a raw pointer to it, so the log has to
 * be registered before either is installed. Social combines the pause and focus hooks into one
 * shown-or-hidden state and calls the delegate given to Init only when that state flips.
 */
#include "platform/sdk/sdk.h"

#include "platform/runtime.h"

namespace rw {

namespace {
void Record(SdkCalls* calls, const char* what) {
    if (calls) calls->Add(what);
}
}  // namespace

void Analytics::Install(Runtime& runtime) {
    if (runtime.HasService<Analytics>()) return;
    runtime.AddService(std::make_shared<Analytics>()).calls_ = &runtime.Service<SdkCalls>();
}

void Analytics::Initialize() {
    Record(calls_, "Analytics.Initialize");
    initialized_ = true;
}

void Social::Install(Runtime& runtime) {
    // Returning here also keeps the hooks below from being registered a second time.
    if (runtime.HasService<Social>()) return;
    Social& s = runtime.AddService(std::make_shared<Social>());
    s.calls_ = &runtime.Service<SdkCalls>();
    // The service lives as long as the runtime, so the hooks may keep a plain pointer.
    Social* self = &s;
    // Each hook changes one half of the state and passes on the other half as last seen.
    runtime.pauseHooks().push_back([self](bool paused) { self->Observe(paused, self->focused_); });
    runtime.focusHooks().push_back([self](bool focused) { self->Observe(self->paused_, focused); });
}

bool Social::IsInitialized() {
    Record(calls_, "Social.IsInitialized");
    return initialized_;
}

void Social::ActivateApp() {
    Record(calls_, "Social.ActivateApp");
    ++activations_;
}

void Social::Init(InitDelegate onInitComplete, HideDelegate onVisibility) {
    Record(calls_, "Social.Init");
    // The flag is used up by one call. A failed Init keeps any earlier delegate, yet still records
    // completion and calls back, so the callback alone doesn't mean success.
    if (failNextInit) {
        failNextInit = false;
    } else {
        initialized_ = true;
        onVisibility_ = std::move(onVisibility);
    }
    Record(calls_, "Social.InitComplete");
    if (onInitComplete) onInitComplete();
}

bool Social::ReportVisibility(bool shown) {
    if (!onVisibility_) return false;
    Record(calls_, shown ? "Social.Shown" : "Social.Hidden");
    HideDelegate report = onVisibility_;  // the delegate may call Init again
    report(shown);
    return true;
}

void Social::Observe(bool paused, bool focused) {
    // Losing focus while already paused reports nothing, as the game was hidden before and after.
    const bool wasShown = gameShown();
    paused_ = paused;
    focused_ = focused;
    const bool shown = gameShown();
    if (shown == wasShown || !onVisibility_) return;
    Record(calls_, shown ? "Social.Shown" : "Social.Hidden");
    // A copy: the delegate may call Init again and replace the one running.
    HideDelegate report = onVisibility_;
    report(shown);
}

void InstallSdks(Runtime& runtime) {
    if (!runtime.HasService<SdkCalls>()) runtime.AddService(std::make_shared<SdkCalls>());
    Analytics::Install(runtime);
    Social::Install(runtime);
}

}  // namespace rw
