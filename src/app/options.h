#pragma once
// Command-line options of the rainwand executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::app {

struct Options {
    bool help = false;
    bool headless = false;
    bool verbose = false;  // the log's debug lines on
    std::optional<long long> frames;  // stop after this many frames
    double dt = 1.0 / 60.0;          // headless frame time
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string prefsFile;
    std::string scriptFile;
    // Writes the session as a replay script here when it ends (docs/scripting.md).
    std::string recordFile;
    // A level file played in place of the level the store names (a level being made,
    // or one of content/levels/showcase).
    std::string levelFile;
    int width = 540;   // window or pretend screen, portrait by default
    int height = 1170;
    float renderScale = 0;  // of the 3D scene; 0: the window's own choice
    // Renders offscreen when there is no display and writes this frame as a PNG:
    // frame --frames (default kScreenshotFrames), or the last one of a script.
    std::string screenshotFile;
    int benchRenderFrames = 0;  // runs the render benchmark scene instead of the game
    // The bot plays levels firstLevel..lastLevel and prints one JSON line for each.
    bool autoplay = false;
    int firstLevel = 0;
    int lastLevel = 59;
    bool randomGates = false;  // the bot takes either gate of a pair at random
};

inline constexpr long long kScreenshotFrames = 90;

struct ParseResult {
    Options options;
    std::string error;  // one line naming the bad option and pointing to --help; empty when all is well
};

// One table of options both parses the arguments and writes --help.
// A bad option gives one line that names it and points to --help.
ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();  // every option, one line each, grouped

}  // namespace rw::app
