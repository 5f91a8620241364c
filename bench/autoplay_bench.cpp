// The sixty levels played by the autoplay bot, headless, as `rainwand --autoplay
// --headless` plays them: menus, runs, watering and claims, a scene reload after every
// level. Reports the wall time of all sixty, the ratio of game time to wall time, the
// levels won, the peak resident memory and how much the resident memory grew from
// the first level's reload to the last. A second round over the same levels on the
// same runtime tells warm-up (caches filled once) from a leak (growth every round).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "content/scenes.h"
#include "platform/devui.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/runtime.h"

namespace {

using namespace rw;

void BM_AutoplaySixtyLevels(benchmark::State& state) {
    log::SetEcho(false);
    for (auto _ : state) {
        Runtime rt({}, 1);
        rt.SetBackend(std::make_unique<HeadlessBackend>());  // as --headless runs
        app::InstallServices(rt);
        content::RegisterScenes(rt);
        rt.LoadSceneNow(content::MAIN_SCENE);
        double wall = 0, game = 0;
        int won = 0;
        long firstRoundGrowth = 0, secondRoundGrowth = 0;
        for (int round = 0; round < 2; ++round) {
            std::ostringstream lines;
            app::Autoplay play(rt, 0, 59, false, 1, lines);
            const double g0 = rt.time().time;
            const auto t0 = std::chrono::steady_clock::now();
            // Sixty levels take about 86 000 frames; a stuck round stops at twice that.
            long long frames = 0;
            while (play.BeforeFrame() && ++frames < 180000) rt.Frame(1.0 / 60.0);
            if (frames >= 180000) state.SkipWithError(("round " + std::to_string(round) + " stuck at level " + std::to_string(play.played())).c_str());
            if (round == 0) {
                wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                game = rt.time().time - g0;
                won = play.won();
            }
            const std::vector<long>& held = play.residentAtLevels();
            (round == 0 ? firstRoundGrowth : secondRoundGrowth) = held.back() - held.front();
        }
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["x_realtime"] = game / wall;
        state.counters["won"] = won;
        state.counters["peak_rss_mb"] = static_cast<double>(memory::PeakResidentKilobytes()) / 1024;
        state.counters["growth_mb"] = static_cast<double>(firstRoundGrowth) / 1024;
        state.counters["growth_again_mb"] = static_cast<double>(secondRoundGrowth) / 1024;
    }
    log::SetEcho(true);
}
BENCHMARK(BM_AutoplaySixtyLevels)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
