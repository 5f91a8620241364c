// Whole frames of the render bench scene (200 meshes, about 300 particles, a beam,
// 30 world-space text labels) drawn offscreen at the phone's 540x1170: frame loop,
// render lists, UI quads and GL calls, with llvmpipe rasterising on its own threads.
// Reports frames per second, draw calls, triangles and the peak resident memory of
// the process.
//
// The same figures, printed as one line, come from `render_demo --bench FRAMES` and
// `rainwand --bench-render FRAMES`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <GLES3/gl3.h>

#include "showcase/render_demo.h"
#include "backends/window_backend.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    rw::WindowSettings ws;
    ws.width = w;
    ws.height = h;
    auto window = rw::WindowBackend::Create(ws);
    if (!window) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    rw::WindowBackend* raw = window.object.get();
    rw::Runtime runtime;
    runtime.SetBackend(std::move(window.object));
    runtime.pacing() = {-1, 0};
    rw::InstallRendering(runtime);
    runtime.RegisterScene("Bench", rw::demo::BuildBenchScene);
    runtime.LoadSceneNow("Bench");
    for (int i = 0; i < 90; ++i) runtime.Frame(1.0 / 60.0);  // uploads; emitters fill up
    glFinish();

    // The driver draws a frame while the next is prepared and holds back at most a
    // couple, so over hundreds of iterations the time per frame is its throughput.
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    glFinish();

    const rw::RenderStats& st = raw->renderer().stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["particles"] = st.particles;
    state.counters["texts"] = raw->ui().stats().texts;
    state.counters["msaa"] = raw->renderer().msaaSamples();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_RenderFrame)->Args({540, 1170})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
