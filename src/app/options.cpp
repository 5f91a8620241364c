/*
 * Turns the command line's words into Options and writes the help text, both from the table
 * kOptions. ParseOptions finds the row for each word, takes the next word as its value when the
 * row names an argument, and calls the row's setter. Setters and CombinationError answer with a
 * reason for refusal, or an empty string when all is well, and the first reason ends the parse.
 * Rules between options wait until every word is read, so the order of the options does not matter
 * to them.
 */
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace rw::app {

namespace {

// True only when the whole text is one number that fits T: "12" passes, while "", "12px" and, for
// an int, "99999999999" fail. After a false return `out` may still have changed, since "12px"
// stores 12 before the leftover text is noticed.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
#if !defined(__cpp_lib_to_chars)
    // A library without floating-point from_chars (libc++ 13): strtod, which reads
    // the same forms in the C locale, and nothing may follow the number.
    if constexpr (std::is_floating_point_v<T>) {
        // strtod would skip leading spaces and accept a plus sign, which from_chars refuses; this
        // keeps both branches alike.
        if (std::isspace(static_cast<unsigned char>(s[0])) || s[0] == '+') return false;
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would make a good number fail.
        errno = 0;
        const double d = std::strtod(s.c_str(), &end);
        if (errno == ERANGE || end != s.c_str() + s.size()) return false;
        out = static_cast<T>(d);
        return true;
    } else
#endif
    {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

// Every error for a bad option ends here, so the reader knows where the options are listed.
constexpr const char* kSeeHelp = " (see --help)";

// What a setter says about a refused value: the value in quotes, then why.
std::string Refused(const std::string& v, const char* why) { return "\"" + v + "\" " + why; }

// Sets Options from an option's value (empty for a flag); returns why the value is refused, or "".
// --help lists the options in these groups, in this order.
enum class OptionGroup { Play, Scripting, Pictures, Developer };

using Setter = std::string (*)(Options&, const std::string&);

// `argument` decides whether the option consumes the next word. A row with an `argument` must also
// have `needs`, which goes into the missing-value message.
struct OptionRow {
    const char* name;
    const char* argument;  // shown in --help; nullptr for a flag
    const char* needs;     // what a missing value should have been
    OptionGroup group;
    const char* help;  // one line
    Setter set;
};

// The field is a template parameter, so each use is a plain function that fits the Setter pointer
// without a capture. An empty name is refused because an empty string in Options means the option
// was not given.
template <std::string Options::*field>
std::string SetFile(Options& o, const std::string& v) {
    if (v.empty()) return "the file name is empty";
    o.*field = v;
    return {};
}

// Rows of one group appear in --help in the order they have here. Names must be unique, as the
// look-up stops at the first match.
const OptionRow kOptions[] = {
    // play
    {"--size", "WxH", "a size like 540x1170", OptionGroup::Play, "window size in pixels (default 540x1170)",
     [](Options& o, const std::string& v) -> std::string {
         const auto x = v.find('x');
         int w = 0, h = 0;
         // The test for a missing 'x' comes first, before its position is used to split the text.
         // "540x1170" gives 540 and 1170; "540x1170x2" fails because the second part, "1170x2", is
         // not wholly a number.
         if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
             h < 64 || w > 8192 || h > 8192)
             return Refused(v, "is not WIDTHxHEIGHT with each from 64 to 8192");
         o.width = w;
         o.height = h;
         return {};
     }},
    {"--render-scale", "S", "a scale like 0.75", OptionGroup::Play,
     "draw the 3D scene at S of the screen's resolution, the UI whole (default: 1; 0.75 in a window without a GPU)",
     [](Options& o, const std::string& v) -> std::string {
         float s = 0;
         // Written as a negated range so that "nan", which parses as a float, is refused: both of
         // its comparisons are false.
         if (!ParseNumber(v, s) || !(s >= 0.25f && s <= 1)) return Refused(v, "is not a scale from 0.25 to 1");
         o.renderScale = s;
         return {};
     }},
    {"--prefs", "FILE", "a file", OptionGroup::Play, "preferences file to use instead of the per-user one",
     SetFile<&Options::prefsFile>},
    {"--help", nullptr, nullptr, OptionGroup::Play, "show this text",
     [](Options& o, const std::string&) -> std::string { return o.help = true, std::string(); }},
    // headless and scripting
    {"--headless", nullptr, nullptr, OptionGroup::Scripting, "run without a window or sound",
     [](Options& o, const std::string&) -> std::string { return o.headless = true, std::string(); }},
    {"--frames", "N", "a number of frames", OptionGroup::Scripting, "stop after N frames",
     [](Options& o, const std::string& v) -> std::string {
         long long n = 0;
         // Zero is accepted and differs from no limit, which is the empty optional.
         if (!ParseNumber(v, n) || n < 0) return Refused(v, "is not a number of frames");
         o.frames = n;
         return {};
     }},
    {"--dt", "SECONDS", "a frame time in seconds", OptionGroup::Scripting,
     "frame time of a headless run (default 1/60, at most 1/3)",
     [](Options& o, const std::string& v) -> std::string {
         double d = 0;
         // The isfinite test is needed for "nan", which passes both comparisons. The 1e-12 leaves
         // room for a rounded third: 0.3333333333334 is accepted, 0.33334 is not.
         if (!ParseNumber(v, d) || !std::isfinite(d) || d <= 0 || d > 1.0 / 3.0 + 1e-12)
             return Refused(v, "is not a frame time above 0 and at most 1/3 second");
         o.dt = d;
         return {};
     }},
    {"--seed", "N", "a number", OptionGroup::Scripting, "seed of the random numbers (a headless run repeats exactly)",
     [](Options& o, const std::string& v) -> std::string {
         if (!ParseNumber(v, o.seed)) return Refused(v, "is not a non-negative integer");
         // Lets an explicit "--seed 0" be told from the default seed, which is also 0.
         o.seedGiven = true;
         return {};
     }},
    {"--script", "FILE", "a script file", OptionGroup::Scripting,
     "drive the run from a JSON script (see docs/scripting.md)", SetFile<&Options::scriptFile>},
    {"--record", "FILE", "a file to write the replay to", OptionGroup::Scripting,
     "write the session, windowed or headless, as a replay script for --script", SetFile<&Options::recordFile>},
    {"--autoplay", nullptr, nullptr, OptionGroup::Scripting,
     "the bot plays the levels, menu to reward: a JSON line per level, then the totals",
     [](Options& o, const std::string&) -> std::string { return o.autoplay = true, std::string(); }},
    {"--levels", "A-B", "a range like 0-59", OptionGroup::Scripting,
     "the levels --autoplay plays, indices 0 to 59 (default 0-59)",
     [](Options& o, const std::string& v) -> std::string {
         const auto dash = v.find('-');
         int from = 0, to = 0;
         const bool range = dash != std::string::npos && ParseNumber(v.substr(0, dash), from) &&
                            ParseNumber(v.substr(dash + 1), to);
         // A lone index is a range of one: "5" plays 5 to 5. The comma expression copies `from`
         // into `to` and yields true.
         const bool single = dash == std::string::npos && ParseNumber(v, from) && (to = from, true);
         // "7-3" fails on from > to, and so does "3--7", whose second part parses as -7.
         if ((!range && !single) || from < 0 || to > 59 || from > to)
             return Refused(v, "is not a range A-B of level indices with 0 <= A <= B <= 59");
         o.firstLevel = from;
         o.lastLevel = to;
         return {};
     }},
    {"--random-gates", nullptr, nullptr, OptionGroup::Scripting, "with --autoplay, take either gate of a pair at random",
     [](Options& o, const std::string&) -> std::string { return o.randomGates = true, std::string(); }},
    // pictures and benchmarks
    {"--screenshot", "FILE.png", "a PNG file", OptionGroup::Pictures,
     "render offscreen, write frame --frames (default 90) or a script's last; fixed --dt",
     [](Options& o, const std::string& v) -> std::string {
         // The length test refuses a bare ".png", which has no name before the ending.
         if (!(v.size() > 4 && (v.ends_with(".png") || v.ends_with(".PNG"))))
             return Refused(v, "is not a file name ending in .png");
         o.screenshotFile = v;
         return {};
     }},
    {"--bench-render", "FRAMES", "a number of frames", OptionGroup::Pictures,
     "draw the render benchmark scene offscreen at --size; print fps, ms, draws, memory",
     [](Options& o, const std::string& v) -> std::string {
         int n = 0;
         // Zero is refused because in Options it means that no benchmark was asked for.
         if (!ParseNumber(v, n) || n < 1 || n > 1000000) return Refused(v, "is not a number of frames from 1 to 1000000");
         o.benchRenderFrames = n;
         return {};
     }},
    // developer
    {"--level", "FILE", "a level file", OptionGroup::Developer,
     "play this level file in place of the stored one (e.g. content/levels/showcase/)",
     SetFile<&Options::levelFile>},
    {"--verbose", nullptr, nullptr, OptionGroup::Developer, "write the log's debug lines too (the shop's taps, ...)",
     [](Options& o, const std::string&) -> std::string { return o.verbose = true, std::string(); }},
};

// Returns a pointer into the static table, or null for an unknown name. "-h" is handled here as an
// alias, so it has no row of its own in the help.
const OptionRow* RowNamed(const std::string& name) {
    const std::string n = name == "-h" ? "--help" : name;
    for (const OptionRow& row : kOptions)
        if (n == row.name) return &row;
    return nullptr;
}

// The rules between options, checked once all are read.
std::string CombinationError(const Options& o) {
    if (o.autoplay && !o.scriptFile.empty()) return "--autoplay and --script cannot be used together";
    if (o.autoplay && !o.levelFile.empty()) return "--autoplay plays the sixty levels, not --level";
    // Without the emptiness test, a run with neither option would be refused, since two empty
    // names are equal.
    if (!o.recordFile.empty() && o.recordFile == o.scriptFile) return "--record would write over the --script it plays";
    // The 0 and 59 must match the defaults in Options; if they differed, a start with no options
    // at all would be refused.
    if (!o.autoplay && (o.randomGates || o.firstLevel != 0 || o.lastLevel != 59))
        return "--levels and --random-gates go with --autoplay";
    return {};
}

const char* GroupTitle(OptionGroup g) {
    switch (g) {
        case OptionGroup::Play: return "play";
        case OptionGroup::Scripting: return "headless and scripting";
        case OptionGroup::Pictures: return "pictures and benchmarks";
        case OptionGroup::Developer: return "developer";
    }
    return "";
}

}  // namespace

std::string HelpText() {
    std::string out = "usage: rainwand [options]\n";
    // A new group has to be added to this list as well as to GroupTitle, or its options would be
    // missing from the help.
    for (OptionGroup g : {OptionGroup::Play, OptionGroup::Scripting, OptionGroup::Pictures, OptionGroup::Developer}) {
        out += std::string("\n") + GroupTitle(g) + ":\n";
        for (const OptionRow& row : kOptions) {
            if (row.group != g) continue;
            std::string left = std::string("  ") + row.name + (row.argument ? std::string(" ") + row.argument : "");
            // Help texts start at column 26: "  --size WxH" has 12 characters and gets 14 spaces.
            // A longer left side still gets one space to separate it.
            if (left.size() < 26) left.resize(26, ' ');
            else left += ' ';
            out += left + row.help + "\n";
        }
    }
    return out;
}

// On an error, `options` holds whatever was set before it, so callers must look at `error` first.
// A repeated option takes its last value, and --help does not end the reading: a bad option after
// it is still an error.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = RowNamed(a);
        if (!row) {
            r.error = "unknown option \"" + a + "\"" + kSeeHelp;
            return r;
        }
        std::string value;
        if (row->argument) {
            // "--prefs --headless" is a missing value, not a file named "--headless".
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                r.error = a + " needs " + row->needs + kSeeHelp;
                return r;
            }
            // Advancing `i` here keeps the loop from reading the value as an option. A value with
            // a single dash gets this far, so "--frames -5" is refused by the setter with its own
            // reason.
            value = args[++i];
        }
        if (std::string why = row->set(r.options, value); !why.empty()) {
            r.error = std::string(row->name) + ": " + why + kSeeHelp;
            return r;
        }
    }
    // The hint is added only to a real reason, because a non-empty `error` is what marks failure.
    if (std::string why = CombinationError(r.options); !why.empty()) r.error = why + kSeeHelp;
    return r;
}

}  // namespace rw::app
