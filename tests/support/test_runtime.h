#pragma once
// A runtime with one empty scene, for tests that build small scenes by hand. Its
// services are the runtime's, made at start as the game makes them; a test that needs
// the content adds content::InstallContentServices.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"

namespace rw::test {

inline constexpr double kFrame = 1.0 / 60.0;

struct TestRuntime {
    Runtime runtime;
    explicit TestRuntime(std::function<void(Scene&)> build = {}, PreferencesStore prefs = {})
        : runtime(std::move(prefs), 7) {
        InstallRuntimeServices(runtime);
        runtime.RegisterScene("Test", [build](Scene& s) {
            if (build) build(s);
        });
        runtime.LoadSceneNow("Test");
    }
    Scene& scene() { return runtime.scene(); }
    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
};

// Records every callback it receives as "name:Callback".
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    void Clear() { lines.clear(); }
};

}  // namespace rw::test
