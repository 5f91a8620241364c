// Path followers and tweens in the frame loop: N followers running a level-sized path
// and N objects bobbing on chained tweens (as droplets do), alone and together.
// Reports nanoseconds per item per frame, frame loop included.
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/runtime.h"
#include "platform/tween/tweens.h"

namespace {

using namespace rw;

// One up-or-down half-cycle; its completion starts the next, so N tweens run always.
void Bob(Tweens& tweens, GameObject& o, bool up) {
    float y = o.position().y + (up ? 0.3f : -0.3f);
    tweens.MoveY(o, y, 1).SetEase(Ease::InOutQuad).OnComplete([&tweens, &o, up] { Bob(tweens, o, !up); });
}

void Build(Scene& s, int followers, int tweened) {
    auto& spline = s.CreateObject("Spline").AddComponent<Spline>();
    spline.SetPoints({{0, 0, 0}, {0, 0, 25}, {8, 1, 50}, {8, 2, 75}, {0, 2, 100}});
    for (int i = 0; i < followers; ++i) {
        auto& f = s.CreateObject("follower").AddComponent<PathFollower>();
        f.spline = &spline;
        f.speed = 6;
        f.endBehaviour = PathFollower::EndBehaviour::PingPong;
        f.startDistance = spline.Length() * static_cast<float>(i) / static_cast<float>(followers);
    }
    Tweens& tweens = s.System<Tweens>();
    for (int i = 0; i < tweened; ++i) {
        GameObject& o = s.CreateObject("droplet");
        o.SetPosition({0, 1, static_cast<float>(i)});
        tweens.Rotate(o, axis::up, 360, 1e6f);
        Bob(tweens, o, i % 2 == 0);
    }
}

void Run(benchmark::State& state, int followers, int tweened) {
    Runtime runtime;
    InstallTweens(runtime);
    runtime.RegisterScene("Bench", [&](Scene& s) { Build(s, followers, tweened); });
    runtime.LoadSceneNow("Bench");
    runtime.Frame(1.0 / 60.0);  // first runs
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    // Tweened objects carry two tweens each (a turn and a bob); an item is a
    // follower or a tween.
    const double items = followers + 2.0 * tweened;
    state.counters["per_item_frame"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Followers(benchmark::State& state) { Run(state, static_cast<int>(state.range(0)), 0); }
void BM_Tweens(benchmark::State& state) { Run(state, 0, static_cast<int>(state.range(0)) / 2); }
void BM_FollowersAndTweens(benchmark::State& state) {
    Run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) / 2);
}
BENCHMARK(BM_Followers)->Arg(1000);
BENCHMARK(BM_Tweens)->Arg(1000);
BENCHMARK(BM_FollowersAndTweens)->Arg(1000);

}  // namespace
