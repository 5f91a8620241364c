#include "app/options.h"

#include <charconv>
#include <cmath>

namespace rw::app {

namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string HelpText() {
    return "usage: rainwand [options]\n"
           "  --headless         run without a window or sound\n"
           "  --frames N         stop after N frames\n"
           "  --dt SECONDS       frame time of a headless run (default 1/60, at most 1/3)\n"
           "  --seed N           seed of the random numbers (a headless run repeats exactly)\n"
           "  --prefs FILE       preferences file to use instead of the per-user one\n"
           "  --script FILE      drive the run from a JSON script (see docs/scripting.md)\n"
           "  --record FILE      write the session as a replay script for --script when it ends\n"
           "                     (windowed or headless; see docs/scripting.md)\n"
           "  --level FILE       play this level file in place of the stored current level\n"
           "                     (e.g. content/levels/showcase/showcase_01.json)\n"
           "  --size WxH         window size in pixels (default 540x1170)\n"
           "  --screenshot FILE.png  render offscreen (no display needed) and write frame N of\n"
           "                     --frames (default 90), or the last frame of a --script; fixed --dt\n"
           "  --bench-render FRAMES  draw the render benchmark scene offscreen at --size and\n"
           "                     print frames per second, CPU ms per frame, draw calls, peak memory\n"
           "  --autoplay         the bot plays the levels, from the menu to the claimed reward,\n"
           "                     and prints one JSON line per level, then the totals and wall time\n"
           "  --levels A-B       the levels the bot plays, indices 0 to 59 (default 0-59)\n"
           "  --random-gates     the bot takes either gate of a pair at random\n"
           "  --help             show this text\n";
}

namespace {

// The options that name a file.
struct FileOption {
    const char* name;
    const char* what;
    std::string Options::*field;
};

const FileOption* FileOptionNamed(const std::string& name) {
    static const FileOption kFiles[] = {{"--prefs", "a file", &Options::prefsFile},
                                        {"--script", "a script file", &Options::scriptFile},
                                        {"--level", "a level file", &Options::levelFile},
                                        {"--record", "a file to write the replay to", &Options::recordFile}};
    for (const FileOption& f : kFiles)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            // "--prefs --headless" is a missing value, not a file named "--headless".
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                r.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return r;
            long long n = 0;
            if (!ParseNumber(*v, n) || n < 0) {
                r.error = "--frames: \"" + *v + "\" is not a number of frames";
                return r;
            }
            o.frames = n;
        } else if (a == "--dt") {
            const std::string* v = value("a frame time in seconds");
            if (!v) return r;
            double d = 0;
            if (!ParseNumber(*v, d) || !std::isfinite(d) || d <= 0 || d > 1.0 / 3.0 + 1e-12) {
                r.error = "--dt: \"" + *v + "\" is not a frame time above 0 and at most 1/3 second";
                return r;
            }
            o.dt = d;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return r;
            if (!ParseNumber(*v, o.seed)) {
                r.error = "--seed: \"" + *v + "\" is not a non-negative integer";
                return r;
            }
            o.seedGiven = true;
        } else if (const FileOption* f = FileOptionNamed(a)) {
            const std::string* v = value(f->what);
            if (!v) return r;
            if (v->empty()) {
                r.error = a + ": the file name is empty";
                return r;
            }
            o.*(f->field) = *v;
        } else if (a == "--size") {
            const std::string* v = value("a size like 540x1170");
            if (!v) return r;
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) || !ParseNumber(v->substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                r.error = "--size: \"" + *v + "\" is not WIDTHxHEIGHT with each from 64 to 8192";
                return r;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--screenshot") {
            const std::string* v = value("a PNG file");
            if (!v) return r;
            const bool png = v->size() > 4 && (v->ends_with(".png") || v->ends_with(".PNG"));
            if (!png) {
                r.error = "--screenshot: \"" + *v + "\" is not a file name ending in .png";
                return r;
            }
            o.screenshotFile = *v;
        } else if (a == "--bench-render") {
            const std::string* v = value("a number of frames");
            if (!v) return r;
            int n = 0;
            if (!ParseNumber(*v, n) || n < 1 || n > 1000000) {
                r.error = "--bench-render: \"" + *v + "\" is not a number of frames from 1 to 1000000";
                return r;
            }
            o.benchRenderFrames = n;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--random-gates") {
            o.randomGates = true;
        } else if (a == "--levels") {
            const std::string* v = value("a range like 0-59");
            if (!v) return r;
            const auto dash = v->find('-');
            int from = 0, to = 0;
            const bool range = dash != std::string::npos && ParseNumber(v->substr(0, dash), from) &&
                               ParseNumber(v->substr(dash + 1), to);
            const bool single = dash == std::string::npos && ParseNumber(*v, from) && (to = from, true);
            if ((!range && !single) || from < 0 || to > 59 || from > to) {
                r.error = "--levels: \"" + *v + "\" is not a range A-B of level indices with 0 <= A <= B <= 59";
                return r;
            }
            o.firstLevel = from;
            o.lastLevel = to;
        } else {
            r.error = "unknown option \"" + a + "\" (see --help)";
            return r;
        }
    }
    if (r.error.empty() && o.autoplay && !o.scriptFile.empty()) r.error = "--autoplay and --script cannot be used together";
    if (r.error.empty() && !o.recordFile.empty() && o.recordFile == o.scriptFile)
        r.error = "--record would write over the --script it plays";
    if (r.error.empty() && o.autoplay && !o.levelFile.empty()) r.error = "--autoplay plays the sixty levels, not --level";
    if (r.error.empty() && !o.autoplay && (o.randomGates || o.firstLevel != 0 || o.lastLevel != 59))
        r.error = "--levels and --random-gates go with --autoplay";
    return r;
}

}  // namespace rw::app
