// The blob shadows' ground probe in a level-sized physics world (a path of 120 static
// boxes, 200 triggers for gates and droplets, 40 moving bodies), per frame: 50 props
// that stand still and 10 casters running along the path at 12 m/s. Heights are kept
// for a second, so the figure includes the second's refresh spread over its frames.
#include <benchmark/benchmark.h>

#include "app/game_app.h"
#include "content/scenes.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"

namespace {

void BM_ShadowProbe(benchmark::State& state) {
    rw::Runtime runtime;
    rw::app::InstallServices(runtime);
    runtime.RegisterScene("Level", [](rw::Scene& s) {
        for (int i = 0; i < 120; ++i) {
            rw::GameObject& box = s.CreateObject("PathBox");
            box.SetPosition({0, -0.5f, i * 2.0f});
            box.AddComponent<rw::BoxCollider>().SetSize({6, 1, 2});
        }
        for (int i = 0; i < 200; ++i) {
            rw::GameObject& t = s.CreateObject("Trigger");
            t.SetPosition({(i % 5) - 2.0f, 1, i * 1.2f});
            t.AddComponent<rw::BoxCollider>().SetTrigger(true);
        }
        for (int i = 0; i < 40; ++i) {
            rw::GameObject& b = s.CreateObject("Body");
            b.SetPosition({(i % 3) - 1.0f, 1, i * 6.0f});
            b.AddComponent<rw::CapsuleCollider>();
            b.AddComponent<rw::RigidBody>().SetKinematic(true);
        }
        rw::content::ShadowsOnTheGround(s);
    });
    runtime.LoadSceneNow("Level");
    runtime.Frame(1.0 / 60.0);
    const rw::SceneLighting& lighting = runtime.scene().System<rw::SceneLighting>();
    rw::Time& time = runtime.time();
    float sum = 0;
    for (auto _ : state) {
        ++time.frameCount;
        const float run = (time.frameCount % 1000) * 0.2f;
        for (int i = 0; i < 50; ++i) sum += lighting.GroundHeightBelow({(i % 3) - 1.0f, 1.2f, i * 4.0f});
        for (int i = 0; i < 10; ++i) sum += lighting.GroundHeightBelow({(i % 3) - 1.0f, 1.5f, run + i * 20.0f});
    }
    benchmark::DoNotOptimize(sum);
    state.counters["casters"] = 60;
}
BENCHMARK(BM_ShadowProbe)->Unit(benchmark::kMicrosecond);

}  // namespace
