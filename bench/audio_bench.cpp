// Start-up cost of the game's sounds: every clip synthesised from nothing, and the
// heaviest of them, the music, alone.
#include <benchmark/benchmark.h>

#include "content/game_clips.h"

namespace {

void BM_MakeGameClips(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        rw::GameClips clips = rw::MakeGameClips();
        samples = 0;
        for (const auto& c : clips.All()) samples += c->samples().size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["MB"] = static_cast<double>(samples * 2) / 1e6;
}
// Wall time: the music is made on a second thread.
BENCHMARK(BM_MakeGameClips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
