#pragma once
// Scenes for looking at the renderer and for measuring it, and the two jobs that use
// them: screenshots of the showcase and the render benchmark. Both draw offscreen
// when no display is there (SDL's offscreen driver is asked for by default).
#include <string>

namespace rw {
class Scene;
}

namespace rw::demo {

// A run along a path like the game's: the character, enemies, gates, water drops,
// trees, rocks and crates along a raised ribbon path, the farm with its flowers at
// the end, a water beam onto the farm, particles, and a second camera drawing a
// turning farm preview in a corner. Uses every procedural mesh and texture kind.
void BuildShowcaseScene(Scene& scene);

// A fixed scene for the benchmark: 200 meshes (a few kinds and materials, some with
// blob shadows), about 300 live particles, a beam line, and 30 world-space labels
// (objects named "Label": a plate with a number, as the enemies carry).
void BuildBenchScene(Scene& scene);

// Renders the showcase at width x height after `frames` frames and writes a PNG.
// False with one log line on failure (no video, no GL ES 3.0, unwritable file).
// Multisampled 4 times unless told otherwise (0 = the window's own choice).
bool WriteShowcaseScreenshot(const std::string& path, int width, int height, int frames = 30, int msaaSamples = 4);
// The same of the benchmark scene.
bool WriteBenchScreenshot(const std::string& path, int width, int height, int frames = 30, int msaaSamples = 4);

struct RenderBenchResult {
    int frames = 0;
    int width = 0, height = 0;
    int msaaSamples = 1;
    double fps = 0;                // frames per wall-clock second
    double frameMilliseconds = 0;  // wall clock per frame
    double mainThreadCpuMs = 0;    // CPU of the frame loop and GL calls, per frame
    double processCpuMs = 0;       // CPU of every thread (llvmpipe rasterises on its own)
    int drawCalls = 0;             // in the last frame
    long long triangles = 0;
    int meshes = 0;
    int particles = 0;
    int shadows = 0;
    double peakResidentMb = 0;
    std::string driver, glRenderer;
};

// Renders `frames` frames of the bench scene (after a warm-up) and prints one line of
// figures. False with one log line when no window or context can be had.
// `msaaSamples` 0 is the window's own choice (none on a software rasteriser).
bool RunRenderBenchmark(int frames, int width, int height, RenderBenchResult* result = nullptr, int msaaSamples = 0);

}  // namespace rw::demo
