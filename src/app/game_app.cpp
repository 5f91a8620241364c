#include "app/game_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/script.h"
#include "content/assets.h"
#include "content/level_data.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/audio/audio_output.h"
#include "platform/backends/mixer_audio.h"
#include "platform/backends/render_demo.h"
#include "platform/backends/sdl_input.h"
#include "platform/backends/window_backend.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/memory.h"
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
    void DevUiPress(const std::string& label) override { rt_.Service<DevUi>().Press(label); }
    bool DevUiPressTaken(const std::string& label) override {
        const auto& taken = rt_.Service<DevUi>().pressesTaken();
        return std::find(taken.begin(), taken.end(), label) != taken.end();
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

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// With no display to open a window on, SDL draws into an offscreen pbuffer; an
// explicit SDL_VIDEODRIVER still wins.
void OffscreenWithoutDisplay() {
    auto set = [](const char* v) { return v && *v; };
    if (set(std::getenv("SDL_VIDEODRIVER")) || set(std::getenv("DISPLAY")) || set(std::getenv("WAYLAND_DISPLAY"))) return;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
}

}  // namespace

void InstallServices(Runtime& runtime) {
    UiSystem::Install(runtime);  // and Input
    InstallSdks(runtime);
    InstallTweens(runtime);
    InstallPhysics(runtime);
    InstallRendering(runtime);
    runtime.Service<Probes>();
    runtime.Service<DevUi>();
}

int RunGame(const Options& o) {
    if (o.benchRenderFrames > 0) {
        OffscreenWithoutDisplay();
        return demo::RunRenderBenchmark(o.benchRenderFrames, o.width, o.height) ? 0 : 1;
    }
    // A bad script or level file is refused before anything starts.
    auto readOption = [](const char* option, const std::string& path, std::string& text) {
        bool ok = false;
        text = ReadFile(path, ok);
        if (!ok) std::fprintf(stderr, "rainwand: %s: cannot read \"%s\"\n", option, path.c_str());
        return ok;
    };
    std::optional<content::LevelData> levelFile;
    if (!o.levelFile.empty()) {
        std::string text;
        if (!readOption("--level", o.levelFile, text)) return 2;
        content::LevelParse parsed = content::ParseLevel(text, o.levelFile);
        if (!parsed.level) {
            std::fprintf(stderr, "rainwand: --level: %s\n", parsed.error.c_str());
            return 2;
        }
        levelFile = std::move(parsed.level);
    }
    std::vector<ScriptStep> steps;
    if (!o.scriptFile.empty()) {
        std::string text;
        if (!readOption("--script", o.scriptFile, text)) return 2;
        ScriptParse parsed = ParseScript(text);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "rainwand: %s\n", parsed.error.c_str());
            return 2;
        }
        steps = std::move(parsed.steps);
    }

    std::uint64_t seed = o.seedGiven ? o.seed : static_cast<std::uint64_t>(std::random_device{}());
    // The bot plays on progress of its own unless told which file to use: a player's
    // saved game (and the folder it lives in) is never touched by it.
    PreferencesStore prefs;
    if (!o.prefsFile.empty()) prefs = PreferencesStore(o.prefsFile);
    else if (!o.autoplay) prefs = PreferencesStore(PreferencesStore::DefaultFile());
    Runtime runtime(std::move(prefs), seed);
    runtime.screen() = {o.width, o.height};
    InstallServices(runtime);

    // A screenshot draws even with --headless; it takes no real time and plays no sound.
    const bool shot = !o.screenshotFile.empty();
    const bool windowed = shot || !o.headless;
    WindowBackend* window = nullptr;
    if (windowed) {
        if (shot) OffscreenWithoutDisplay();
        WindowSettings ws;
        ws.width = o.width;
        ws.height = o.height;
        std::string error;
        auto made = WindowBackend::Create(ws, error);
        if (!made) {
            std::fprintf(stderr, "rainwand: %s\n", error.c_str());
            return 1;
        }
        window = made.get();
        window->pacingOn = !shot;
        runtime.SetBackend(std::move(made));
        Input* input = &runtime.Service<Input>();
        window->eventSink = [input, window](const SDL_Event& e) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window->window(), &w, &h);
            FeedSdlEvent(e, *input, w, h);
        };
        if (!shot) InstallAudioOutput(runtime, OpenAudioOutput(RuntimeAudioClock(runtime)));
    } else {
        runtime.SetBackend(std::make_unique<HeadlessBackend>());
    }

    if (levelFile) {
        const int at = GameController::WithinLevels(runtime.prefs().GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0));
        content::Assets::Of(runtime).ReplaceLevel(at, std::move(*levelFile));
    }
    content::RegisterScenes(runtime);
    content::RegisterGameProbes(runtime);
    runtime.LoadSceneNow(content::MAIN_SCENE);

    InputScriptDriver driver(runtime);
    std::unique_ptr<ScriptRunner> script;
    if (!o.scriptFile.empty()) script = std::make_unique<ScriptRunner>(std::move(steps), runtime, driver, std::cout);
    std::unique_ptr<Autoplay> autoplay;
    if (o.autoplay) autoplay = std::make_unique<Autoplay>(runtime, o.firstLevel, o.lastLevel, o.randomGates, seed, std::cout);
    const double wallStart = NowSeconds();

    // Real time in a window; a fixed step headless and for screenshots, so that they repeat.
    const bool realTime = windowed && !shot;
    std::optional<long long> limit = o.frames;
    if (shot && !limit && !script) limit = kScreenshotFrames;
    long long frames = 0;
    double last = NowSeconds() - o.dt;
    while (!runtime.quitRequested() && (!limit || frames < *limit)) {
        double dt = o.dt;
        if (realTime) {
            const double now = NowSeconds();
            dt = now - last;
            last = now;
        }
        if (script) {
            ScriptRunner::Status s = script->Advance(dt);
            if (s == ScriptRunner::Status::Failed) {
                std::fprintf(stderr, "rainwand: %s\n", script->message().c_str());
                return script->exitCode();
            }
            if (s == ScriptRunner::Status::Done) break;
        }
        if (autoplay && !autoplay->BeforeFrame()) break;
        runtime.Frame(dt);
        ++frames;
    }
    if (shot && !window->SaveScreenshot(o.screenshotFile)) return 1;
    if (!runtime.quitRequested()) runtime.Quit();
    if (autoplay) {
        nlohmann::ordered_json total{{"levels", autoplay->played()},
                                     {"won", autoplay->won()},
                                     {"gameSeconds", std::round(runtime.time().time * 100) / 100},
                                     {"wallSeconds", std::round((NowSeconds() - wallStart) * 1000) / 1000},
                                     {"frames", frames}};
        auto mb = [](long kb) { return std::round(static_cast<double>(kb) / 102.4) / 10; };
        if (long kb = memory::PeakResidentKilobytes(); kb > 0) total["peakResidentMB"] = mb(kb);
        // What the process holds at each level's menu, from the first level to the last.
        const std::vector<long>& held = autoplay->residentAtLevels();
        if (held.size() > 1 && held.front() > 0) total["residentGrowthMB"] = mb(held.back() - held.front());
        std::printf("%s\n", total.dump().c_str());
        return 0;
    }
    if (!script && !windowed) std::printf("{\"frames\": %lld, \"gameSeconds\": %.3f}\n", frames, runtime.time().time);
    if (shot) std::printf("%s\n", nlohmann::json{{"screenshot", o.screenshotFile}, {"frames", frames}}.dump().c_str());
    return 0;
}

}  // namespace rw::app
