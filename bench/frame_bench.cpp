// The frame loop's own cost: a scene of N objects, each with a component whose
// tick does nothing. Reports nanoseconds per object per frame.
#include <benchmark/benchmark.h>

#include "platform/runtime.h"

namespace {

struct Idle : rw::Component {
    void Tick() override {}
};

void BM_FrameLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    rw::Runtime runtime;
    runtime.RegisterScene("Bench", [n](rw::Scene& s) {
        for (int i = 0; i < n; ++i) s.CreateObject("o").AddComponent<Idle>();
    });
    runtime.LoadSceneNow("Bench");
    runtime.Frame(1.0 / 60.0);  // first runs
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    // Seconds per object per frame (shown with an SI prefix, e.g. 6n = 6 ns).
    state.counters["per_object_frame"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
