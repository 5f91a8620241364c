// A whole run of a level, headless, as the game runs it: the main scene
// with every service, the start button's handler, and a bot that steers through the
// droplets and the better gates by the real input path (a held press slid
// sideways), with a missile cast now and then. Reports the ratio of game time to
// wall time ("x_realtime") and the droplets and gates it took.
//   BM_WholeRun/1, /2  level indices 1 and 2 of the sixty (the steering and the first
//                      gates lessons, droplet rows and gate pairs, no enemies)
//   BM_WholeRunAmongEnemies  the same run on the enemy benchmark's level of 40 enemies
//                      of every kind, the character down the middle of the path with
//                      water for every charge. The enemies' harmful colliders are
//                      retagged so that the run lasts the whole path: their bodies,
//                      contacts, missiles, deaths and attacks are all there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>

#include "app/game_app.h"
#include "app/run_bot.h"
#include "bench_levels.h"
#include "content/assets.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "enemies/enemy_body.h"
#include "game/game_controller.h"
#include "level/water_droplet.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_controller.h"
#include "ui/main_menu_controller.h"

namespace {

using namespace rw;

struct RunFigures {
    double gameSeconds = 0, wallSeconds = 0;
    long long frames = 0, droplets = 0, defeated = 0, runs = 0;
};

// One run of level `level`: `prepare` may change the runtime's assets before the scene
// is built; `crowd` plays it among harmless enemies (see above) without the bot.
void PlayOnce(benchmark::State& state, int level, const std::function<void(Runtime&)>& prepare, bool crowd,
              RunFigures& f) {
    Runtime rt({}, 11);
    rt.SetBackend(std::make_unique<HeadlessBackend>());  // as --headless runs: nothing is shown
    app::InstallServices(rt);
    if (prepare) prepare(rt);
    rt.prefs().SetInt(GameController::CURRENT_LEVEL_PREF_KEY, level);
    rt.prefs().SetInt(GameController::MAX_AVAILABLE_LEVEL_PREF_KEY, level);
    content::RegisterScenes(rt);
    rt.LoadSceneNow(content::MAIN_SCENE);
    for (int i = 0; i < 2; ++i) rt.Frame(1.0 / 60);
    auto* gc = rt.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<GameController>();
    const std::size_t dropsAtStart = rt.scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG).size();
    if (crowd)
        for (GameObject* o : rt.scene().FindAllWithTag(EnemyBody::ENEMY_COLLIDER_TAG)) o->SetTag("Harmless");
    app::RunBot bot(rt);
    bot.shoots = false;  // the charges here are its own

    const auto t0 = std::chrono::steady_clock::now();
    const double g0 = rt.time().time;
    // What the start button does: the menu goes, the run begins.
    if (auto* menu = rt.scene().FindObjectOfType<MainMenuController>()) menu->OnStartButtonClicked();
    if (crowd && gc->Player()) gc->Player()->water = 5000;
    ScriptedInput input(rt.Service<Input>());
    int frame = 0;
    while (gc->CurrentGameState == GameState::Active && frame < 60 * 120) {
        // Every few seconds a short charge: a press on the charging half, let go after
        // a second; the bot lets go of its steering meanwhile.
        const bool charge = frame % 240 >= 180;
        const Vec2 chargeAt{rt.screen().width * 0.25f, rt.screen().height * 0.6f};
        if (!crowd) {
            if (charge != bot.paused) {
                bot.paused = charge;
                if (!charge) input.PointerUp(chargeAt);
            }
            bot.BeforeFrame();
        } else if (frame % 240 == 180) {
            input.PointerUp(chargeAt);
        }
        if (charge && frame % 240 == 181) input.PointerDown(chargeAt);
        rt.Frame(1.0 / 60);
        ++frame;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Only the run is timed: not the start-up before it, nor the teardown after.
    state.SetIterationTime(wall);
    f.wallSeconds += wall;
    f.gameSeconds += rt.time().time - g0;
    f.frames += frame;
    f.droplets += static_cast<long long>(dropsAtStart - rt.scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG).size());
    for (const EnemyBody* e : rt.scene().FindObjectsOfType<EnemyBody>()) f.defeated += e->IsDead() ? 1 : 0;
    ++f.runs;
}

void Report(benchmark::State& state, const RunFigures& f) {
    state.counters["x_realtime"] = f.gameSeconds / f.wallSeconds;
    state.counters["game_s"] = f.gameSeconds / f.runs;
    state.counters["frames"] = static_cast<double>(f.frames) / f.runs;
}

void BM_WholeRun(benchmark::State& state) {
    log::SetEcho(false);  // the game's log lines stay out of the report
    RunFigures f;
    for (auto _ : state) PlayOnce(state, static_cast<int>(state.range(0)), {}, false, f);
    Report(state, f);
    state.counters["droplets"] = static_cast<double>(f.droplets) / f.runs;
}
BENCHMARK(BM_WholeRun)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeRunAmongEnemies(benchmark::State& state) {
    log::SetEcho(false);
    constexpr int kLevel = 20;  // the crowd stands in for this one of the sixty
    auto crowd = [](Runtime& rt) {
        content::Assets& a = rt.Service<content::Assets>();
        LevelData l = bench::EnemyCrowdLevel();
        l.theme = a.levels[kLevel].theme;
        a.ReplaceLevel(kLevel, std::move(l));
    };
    RunFigures f;
    for (auto _ : state) PlayOnce(state, kLevel, crowd, true, f);
    Report(state, f);
    state.counters["defeated"] = static_cast<double>(f.defeated) / f.runs;
}
BENCHMARK(BM_WholeRunAmongEnemies)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
