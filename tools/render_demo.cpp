// render_demo: pictures of the renderer's showcase scene, and the render benchmark.
//   render_demo --screenshot FILE.png [--bench-scene] [--size WxH] [--frames N] [--msaa N]
//   render_demo --bench FRAMES [--size WxH] [--msaa N]
// --bench-scene pictures the benchmark's scene instead of the showcase.
// --msaa 0 lets the window choose (none on a software rasteriser); screenshots
// default to 4 samples, the benchmark to the window's choice.
// Draws offscreen unless SDL_VIDEODRIVER names another driver.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "showcase/render_demo.h"

namespace {

bool ParseSize(const std::string& s, int& w, int& h) {
    char x = 0;
    char rest = 0;
    return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0;
}

bool ParseCount(const std::string& s, int& n) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || v <= 0 || v > 1000000) return false;
    n = static_cast<int>(v);
    return true;
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "render_demo: %s\nusage: render_demo [--screenshot FILE.png [--bench-scene]] [--bench FRAMES] [--size WxH] [--frames N] [--msaa N]\n",
                 why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shot;
    bool benchScene = false;
    int benchFrames = 0, frames = 30, w = 540, h = 1170, msaa = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--screenshot" && hasValue) {
            shot = argv[++i];
        } else if (a == "--bench-scene") {
            benchScene = true;
        } else if (a == "--bench" && hasValue) {
            if (!ParseCount(argv[++i], benchFrames)) return Usage(std::string("bad frame count \"") + argv[i] + "\"");
        } else if (a == "--size" && hasValue) {
            if (!ParseSize(argv[++i], w, h)) return Usage(std::string("bad size \"") + argv[i] + "\", expected WxH");
        } else if (a == "--msaa" && hasValue) {
            std::string v = argv[++i];
            if (v == "0") {
                msaa = 0;
            } else if (!ParseCount(v, msaa) || msaa > 16) {
                return Usage("bad sample count \"" + v + "\"");
            }
        } else if (a == "--frames" && hasValue) {
            if (!ParseCount(argv[++i], frames)) return Usage(std::string("bad frame count \"") + argv[i] + "\"");
        } else {
            return Usage("unknown or incomplete option \"" + a + "\"");
        }
    }
    if (shot.empty() && benchFrames == 0) return Usage("nothing to do");
    const auto write = benchScene ? rw::demo::WriteBenchScreenshot : rw::demo::WriteShowcaseScreenshot;
    if (!shot.empty() && !write(shot, w, h, frames, msaa < 0 ? 4 : msaa)) return 1;
    if (benchFrames > 0 && !rw::demo::RunRenderBenchmark(benchFrames, w, h, nullptr, msaa < 0 ? 0 : msaa)) return 1;
    return 0;
}
