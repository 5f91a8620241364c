#include "app/game_app.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "app/script.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "platform/audio/audio_output.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/probes.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/sdk/sdk.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace rw::app {

namespace {

// Scripts tap and press through the same queue as the platform's events.
class InputScriptDriver : public ScriptDriver {
public:
    explicit InputScriptDriver(Runtime& rt) : rt_(rt), input_(rt.Service<Input>()) {}
    void Pointer(const std::string& action, Vec2 pixel) override { input_.PointerByName(action, pixel); }
    void Key(const std::string& key, bool down) override { input_.KeyByName(key, down); }
    std::optional<Vec2> WidgetCenter(const std::string& name, std::string& why) override {
        if (!rt_.hasScene()) {
            why = "no scene is loaded";
            return std::nullopt;
        }
        return ::rw::WidgetCenter(rt_.scene(), rt_.screen(), name, why);
    }

private:
    Runtime& rt_;
    ScriptedInput input_;
};

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void InstallServices(Runtime& runtime) {
    UiSystem::Install(runtime);  // and Input
    InstallSdks(runtime);
    InstallTweens(runtime);
    InstallPhysics(runtime);
    InstallRendering(runtime);
    runtime.Service<Probes>();
}

int RunGame(const Options& o) {
    // A bad script is refused before anything starts.
    std::vector<ScriptStep> steps;
    if (!o.scriptFile.empty()) {
        bool ok = false;
        std::string text = ReadFile(o.scriptFile, ok);
        if (!ok) {
            std::fprintf(stderr, "rainwand: --script: cannot read \"%s\"\n", o.scriptFile.c_str());
            return 2;
        }
        ScriptParse parsed = ParseScript(text);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "rainwand: %s\n", parsed.error.c_str());
            return 2;
        }
        steps = std::move(parsed.steps);
    }

    std::filesystem::path prefsFile =
        o.prefsFile.empty() ? PreferencesStore::DefaultFile() : std::filesystem::path(o.prefsFile);
    std::uint64_t seed = o.seedGiven ? o.seed : static_cast<std::uint64_t>(std::random_device{}());
    Runtime runtime(PreferencesStore(prefsFile), seed);
    runtime.screen() = {o.width, o.height};
    InstallServices(runtime);

    if (!o.headless) {
        std::fprintf(stderr, "rainwand: the window is not built yet; run with --headless\n");
        return 1;
    }

    content::RegisterScenes(runtime);
    content::RegisterGameProbes(runtime);
    runtime.LoadSceneNow(content::MAIN_SCENE);

    InputScriptDriver driver(runtime);
    std::unique_ptr<ScriptRunner> script;
    if (!o.scriptFile.empty()) script = std::make_unique<ScriptRunner>(std::move(steps), runtime, driver, std::cout);

    long long frames = 0;
    while (!runtime.quitRequested() && (!o.frames || frames < *o.frames)) {
        if (script) {
            ScriptRunner::Status s = script->Advance(o.dt);
            if (s == ScriptRunner::Status::Failed) {
                std::fprintf(stderr, "rainwand: %s\n", script->message().c_str());
                return script->exitCode();
            }
            if (s == ScriptRunner::Status::Done) break;
        }
        runtime.Frame(o.dt);
        ++frames;
    }
    if (!runtime.quitRequested()) runtime.Quit();
    if (!script) std::printf("{\"frames\": %lld, \"gameSeconds\": %.3f}\n", frames, runtime.time().time);
    return 0;
}

}  // namespace rw::app
