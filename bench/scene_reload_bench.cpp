// One restart of the game: every object of "MainScene" destroyed and the scene built
// again with its level and character, as the claim button does after every level.
#include <benchmark/benchmark.h>

#include "app/game_app.h"
#include "content/assets.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace {

void BM_SceneReload(benchmark::State& state) {
    rw::log::SetEcho(false);
    rw::Runtime runtime;
    rw::app::InstallServices(runtime);
    rw::content::RegisterScenes(runtime);
    runtime.prefs().SetInt("CurrentLevel", static_cast<int>(state.range(0)));
    runtime.LoadSceneNow(rw::content::MAIN_SCENE);
    runtime.Frame(1.0 / 60.0);  // assets made once, outside the timing
    for (auto _ : state) {
        runtime.LoadScene(rw::content::MAIN_SCENE);
        runtime.Frame(1.0 / 60.0);  // the load, first runs (level and character built), one frame
    }
    state.counters["objects"] = static_cast<double>(runtime.scene().objects().size());
    rw::log::SetEcho(true);
}
BENCHMARK(BM_SceneReload)->Arg(0)->Arg(30)->Arg(59)->Unit(benchmark::kMillisecond);

}  // namespace
