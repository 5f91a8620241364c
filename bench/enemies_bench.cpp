// A headless run of a level with 40 enemies of every kind (made here: a 240-unit
// winding path, skeletons, orcs running their stretches, bats and dragons sweeping),
// real physics, the real enemy templates with their animators and labels. A runner
// carried along the path at the character's speed casts a missile of level 25 every
// second at the nearest enemy standing ahead: the weaker half of the enemies die,
// rest and rise, the others take the hit; it also runs into some of them. Reports the ratio of game
// time to wall time (x_realtime) over the 40 seconds of the run.
//   BM_Crowd/N/0  N enemies at the same spacing along a path N/40 times as long
//   BM_Crowd/N/1  N enemies at the same density on a path N/40 times as wide
// are the same 40 seconds among crowds; they report the cost of an enemy in a frame
// (us_per_enemy), which should stay near flat from 40 to 640.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/game_app.h"
#include "bench_levels.h"
#include "content/enemy_templates.h"
#include "content/level_template.h"
#include "content/themes.h"
#include "enemies/enemy_body.h"
#include "platform/camera.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene_lighting.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/water_missle.h"

namespace {

using namespace rw;

constexpr float kSpeed = 6;            // the character's speed along the path
constexpr double kRunSeconds = 40;     // the path's 240 units at that speed
constexpr double kDt = 1.0 / 60.0;

// Rides the path like the character and casts at a fixed rate, reusing its missiles
// once they have returned themselves (as the pool does).
struct Caster : Component {
    std::vector<WaterMissle*> missiles;
    float every = 1, wait = 0.3f;
    long long cast = 0;

    WaterMissle& Free() {
        for (WaterMissle* m : missiles)
            if (!m->gameObject().activeSelf()) return *m;
        GameObject& o = scene().CreateObject("Missile");
        o.SetTag(EnemyBody::MISSLE_TAG);
        RigidBody& rb = o.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        SphereCollider& c = o.AddComponent<SphereCollider>();
        c.SetRadius(0.3f);
        WaterMissle& w = o.AddComponent<WaterMissle>();
        w.rigidBody = &rb;
        w.collider = &c;
        missiles.push_back(&w);
        return w;
    }
    void Tick() override {
        wait -= time().deltaTime;
        if (wait > 0) return;
        wait += every;
        // At the nearest enemy still standing ahead, as a player aims.
        const Vec3 from = gameObject().position() + gameObject().forward() * 1.5f + Vec3(0, 1, 0);
        const Collider* aim = nullptr;
        float nearest = 30;
        for (const EnemyBody* b : scene().FindObjectsOfType<EnemyBody>()) {
            const Collider* c = b->HarmfulCollider();
            if (b->IsDead() || !c) continue;
            const Vec3 d = c->gameObject().position() - from;
            const float ahead = glm::dot(d, gameObject().forward());
            if (ahead > 0 && ahead < nearest) {
                nearest = ahead;
                aim = c;
            }
        }
        if (!aim) return;
        WaterMissle& m = Free();
        GameObject& o = m.gameObject();
        o.SetActive(true);
        o.SetPosition(from);
        m.Level = 25;
        m.rigidBody->SetKinematic(false);
        m.collider->SetEnabled(true);
        m.rigidBody->SetVelocity(glm::normalize(aim->gameObject().position() - from) * 20.0f);
        ++cast;
    }
};

void BuildRun(Scene& s, const LevelData& data) {
    LevelData bare = data;
    bare.enemies.clear();  // placed below, whatever the level template does with them
    content::Theme theme;
    TemplateRef level = content::MakeLevelTemplate({bare, theme, content::MakeThemeMaterials(theme)});
    GameObject& root = level->Instantiate(s, axis::up * 0.6f, kIdentity);
    Spline& spline = *root.GetComponentInChildren<Spline>();

    GameObject& cam = s.CreateObject("Main Camera");
    cam.SetTag(Camera::MAIN_CAMERA_TAG);
    cam.AddComponent<Camera>();

    GameObject& runner = s.CreateObject("Runner");
    runner.SetTag(EnemyBody::PLAYER_TAG);
    PathFollower& f = runner.AddComponent<PathFollower>();
    f.spline = &spline;
    f.speed = kSpeed;
    runner.AddComponent<RigidBody>().SetKinematic(true);
    CapsuleCollider& c = runner.AddComponent<CapsuleCollider>();
    c.SetRadius(0.4f);
    c.SetHeight(1.6f);
    c.SetCenter({0, 1, 0});
    runner.AddComponent<Caster>();
    cam.SetParent(&runner, false);
    cam.SetLocalPosition({0, 6.5f, -7.5f});

    content::BuildEnemies(s, root, spline, data);
}

void RunAmong(benchmark::State& state, const LevelData& data) {
    log::SetEcho(false);  // the game's log lines stay out of the report
    const int frames = static_cast<int>(kRunSeconds / kDt);
    long long cast = 0, defeated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Runtime runtime;
        app::InstallServices(runtime);
        runtime.RegisterScene("EnemyRun", [&data](Scene& s) { BuildRun(s, data); });
        runtime.LoadSceneNow("EnemyRun");
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) runtime.Frame(kDt);
        state.PauseTiming();
        Scene& s = runtime.scene();
        for (auto* c : s.FindObjectsOfType<Caster>()) cast += c->cast;
        int standing = 0;
        for (auto* b : s.FindObjectsOfType<EnemyBody>()) standing += b->IsDead() ? 0 : 1;
        defeated += static_cast<long long>(data.enemies.size()) - standing;
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = benchmark::Counter(kRunSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["missiles"] = static_cast<double>(cast) / state.iterations();
    state.counters["defeated"] = static_cast<double>(defeated) / state.iterations();
    // Seconds per iteration over frames and enemies, in microseconds.
    state.counters["us_per_enemy"] =
        benchmark::Counter(frames * static_cast<double>(data.enemies.size()) / 1e6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EnemyRun(benchmark::State& state) { RunAmong(state, bench::EnemyCrowdLevel()); }
// By the wall clock: the rate counters would otherwise divide by CPU time.
BENCHMARK(BM_EnemyRun)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Crowd(benchmark::State& state) {
    RunAmong(state, bench::EnemyCrowdLevel(static_cast<int>(state.range(0)), state.range(1) != 0));
}
BENCHMARK(BM_Crowd)->ArgsProduct({{40, 160, 640}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
