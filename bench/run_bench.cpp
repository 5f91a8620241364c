// A whole run of a level, headless, as the game runs it: the main scene
// with every service, the start button's call, and a bot that steers through the
// droplets and the better gates by the real input path (a held press slid
// sideways), with a missile cast now and then. Reports the ratio of game time to
// wall time ("x_realtime") and the droplets and gates it took.
//   /1, /2  level indices 1 and 2 of the sixty (the steering and the first gates
//           lessons, droplet rows and gate pairs, no enemies)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/game_app.h"
#include "app/run_bot.h"
#include "content/assets.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "level/water_droplet.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_controller.h"

namespace {

using namespace rw;

void BM_WholeRun(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    log::SetEcho(false);  // the game's log lines stay out of the report
    double gameSeconds = 0, wallSeconds = 0;
    long long frames = 0, droplets = 0, runs = 0;
    for (auto _ : state) {
        Runtime rt({}, 11);
        app::InstallServices(rt);
        rt.prefs().SetInt(GameController::CURRENT_LEVEL_PREF_KEY, level);
        rt.prefs().SetInt(GameController::MAX_AVAILABLE_LEVEL_PREF_KEY, level);
        content::RegisterScenes(rt);
        rt.LoadSceneNow(content::MAIN_SCENE);
        for (int i = 0; i < 2; ++i) rt.Frame(1.0 / 60);
        auto* gc = rt.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<GameController>();
        const std::size_t dropsAtStart = rt.scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG).size();
        app::RunBot bot(rt);
        bot.shoots = false;  // the charges here are its own

        const auto t0 = std::chrono::steady_clock::now();
        const double g0 = rt.time().time;
        gc->SetIntroMode();
        int frame = 0;
        while (gc->CurrentGameState == GameState::Active && frame < 60 * 120) {
            // Every few seconds a short charge: the bot lets go, a press on the other half.
            const bool charge = frame % 240 >= 180;
            const Vec2 chargeAt{rt.screen().width * 0.25f, rt.screen().height * 0.6f};
            if (charge != bot.paused) {
                bot.paused = charge;
                if (!charge) ScriptedInput(rt.Service<Input>()).PointerUp(chargeAt);
            }
            bot.BeforeFrame();
            if (charge && frame % 240 == 181) ScriptedInput(rt.Service<Input>()).PointerDown(chargeAt);
            rt.Frame(1.0 / 60);
            ++frame;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Only the run is timed: not the start-up before it, nor the teardown after.
        state.SetIterationTime(wall);
        wallSeconds += wall;
        gameSeconds += rt.time().time - g0;
        frames += frame;
        droplets += static_cast<long long>(dropsAtStart - rt.scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG).size());
        ++runs;
    }
    state.counters["x_realtime"] = gameSeconds / wallSeconds;
    state.counters["game_s"] = gameSeconds / runs;
    state.counters["frames"] = static_cast<double>(frames) / runs;
    state.counters["droplets"] = static_cast<double>(droplets) / runs;
}
BENCHMARK(BM_WholeRun)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
