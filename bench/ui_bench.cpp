// The game's own main menu drawn offscreen at 540x1170 by the window backend: the
// 3D level behind, the screen UI (about twenty panels, buttons and labels) and the
// developer interface pass, as a player sees it before a run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include <GLES3/gl3.h>

#include "app/game_app.h"
#include "content/scenes.h"
#include "backends/window_backend.h"
#include "platform/runtime.h"

namespace {

void BM_MenuFrame(benchmark::State& state) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    rw::Runtime runtime;  // preferences in memory: nothing is written
    runtime.screen() = {540, 1170};
    rw::app::InstallServices(runtime);
    auto window = rw::WindowBackend::Create(rw::WindowSettings{});
    if (!window) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    rw::WindowBackend* raw = window.object.get();
    raw->pacingOn = false;
    runtime.SetBackend(std::move(window.object));
    rw::content::RegisterScenes(runtime);
    runtime.LoadSceneNow(rw::content::MAIN_SCENE);
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);
    glFinish();
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    glFinish();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = raw->renderer().stats().drawCalls;
    state.counters["ui_quads"] = raw->ui().stats().quads;
    state.counters["texts"] = raw->ui().stats().texts;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
