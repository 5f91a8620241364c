// curveplot: draws the difficulty curve over the 60 levels as a PNG, for the level docs.
// Each level's enemies are dots by kind with a line through the strongest; the bots'
// water at the end of each level is a line over them, on one log scale since water
// and missile levels compare directly (a missile's level is the water spent plus one).
//   curveplot --levels DIR [--runs FILE[,FILE2]] --out FILE.png [--size WxH]
// The first run file is the best-gate bot, the second the random-gate bot.
#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "level/level_data.h"
#include "level/level_builder.h"
#include "backends/text_atlas.h"
#include "platform/log.h"
#include "tools/run_log.h"

namespace {

using rw::Vec2;
using rw::EnemyKind;
using rw::EnemyKindName;
using rw::LevelData;
using rw::ParseLevel;

// ReadLevels loads files 00 to 59, and Draw indexes both the levels and each run log up to this
// count. The chart's title and its last tick spell out 60 and 59 themselves, so a change here must
// reach them too.
constexpr int kLevels = 60;
// Canvas multiplies points and font sizes by this, and Run makes the large surface to match. The
// final stretch is bilinear, which blends a 2x2 block, so a larger factor would leave pixels out
// of the average.
constexpr float kSuper = 2;  // drawn at twice the size and filtered down: smooth edges

// main catches this type alone and turns it into one line on stderr with exit code 2, so a failure
// meant for the user has to be thrown as an Error.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Position in the vector decides the look: index 0 is drawn solid and dark, a later one dashed and
// pale. `name` is not owned; Run passes string literals.
struct Series {
    const char* name;
    rw::tools::RunLog log;
};

constexpr SDL_Color kInk{40, 40, 48, 255}, kGrid{226, 228, 234, 255}, kFrame{150, 154, 164, 255};
constexpr SDL_Color kStrongest{70, 70, 80, 255}, kLost{214, 39, 40, 255};
constexpr SDL_Color kBest{31, 119, 180, 255}, kRandom{120, 175, 225, 255};
constexpr SDL_Color kAsk{150, 190, 150, 255}, kAskPeak{50, 120, 60, 255}, kAskTeach{205, 215, 205, 255};
// Indexed by the integer value of EnemyKind, so the order must follow that enum. The legend casts
// 0 to 3 back to kinds in the same way.
constexpr SDL_Color kKinds[4] = {{140, 140, 140, 255}, {44, 160, 44, 255}, {148, 103, 189, 255}, {255, 127, 14, 255}};

// The free function is a template argument, and integral_constant converts to it when called, so
// the deleter holds no state. unique_ptr skips the deleter for null, which lets a failed SDL call
// be stored first and tested afterwards.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;
using Surface = Owned<SDL_Surface, SDL_FreeSurface>;
using Renderer = Owned<SDL_Renderer, SDL_DestroyRenderer>;
using Texture = Owned<SDL_Texture, SDL_DestroyTexture>;

// Draws in picture coordinates onto a surface kSuper times as large.
class Canvas {
public:
    // The renderer draws straight into `target` and the fonts are held by reference, so both must
    // outlive the Canvas.
    Canvas(SDL_Surface* target, rw::Fonts& fonts) : r_(SDL_CreateSoftwareRenderer(target)), fonts_(fonts) {
        if (!r_) throw Error(std::string("cannot start SDL's software renderer: ") + SDL_GetError());
        SDL_SetRenderDrawBlendMode(r_.get(), SDL_BLENDMODE_BLEND);
    }
    ~Canvas() { SDL_RenderPresent(r_.get()); }  // runs what the renderer still has queued
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void Clear(SDL_Color c) {
        SDL_SetRenderDrawColor(r_.get(), c.r, c.g, c.b, c.a);
        SDL_RenderClear(r_.get());
    }
    // Builds a rectangle from two triangles, with `n` at right angles to the line and half the
    // width long. From (0, 0) to (10, 0) at width 4, n is (0, 2), so the corners lie at y = 2 and
    // y = -2. The ends are cut flat at `a` and `b`.
    void Line(Vec2 a, Vec2 b, float width, SDL_Color c) {
        const Vec2 d = b - a;
        const float len = std::hypot(d.x, d.y);
        // Equal points have no direction, and the division by `len` below needs it above zero.
        if (len <= 0) return;
        const Vec2 n = Vec2{-d.y, d.x} * (width / 2 / len);
        Triangles({a + n, a - n, b - n, a + n, b - n, b + n}, c);
    }
    // Joined segments with round joints; `dash` > 0 draws dashes of that length.
    void Polyline(const std::vector<Vec2>& pts, float width, SDL_Color c, float dash = 0) {
        const float period = dash * 1.5f;  // on for `dash`, off for half of it
        float phase = 0;                    // into the period, carried across joints
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[i + 1];
            const float len = std::hypot(b.x - a.x, b.y - a.y);
            if (dash <= 0) {
                Line(a, b, width, c);
                Dot(b, width / 2, c);
                continue;
            }
            // Each step runs to the nearest of the dash's end, the gap's end and the segment's
            // end. With dash 9 the period is 13.5: a segment of 20 draws 0 to 9, skips to 13.5,
            // then draws the last 6.5. The phase stays at 6.5, so the next segment first finishes
            // that dash with 2.5 more.
            for (float t = 0; t < len;) {
                const float step = std::min(len - t, (phase < dash ? dash : period) - phase);
                if (phase < dash) Line(a + (b - a) * (t / len), a + (b - a) * ((t + step) / len), width, c);
                t += step;
                phase += step;
                if (phase >= period) phase -= period;
            }
        }
        // The loop rounds the far end of each segment, which leaves the first point to do here. It
        // also makes a solid line of a single point show up as a dot.
        if (dash <= 0 && !pts.empty()) Dot(pts.front(), width / 2, c);
    }
    // A fan of 20 triangles around the centre, 18 degrees each. The last one uses rim(20), which
    // is the full turn and so meets rim(0).
    void Dot(Vec2 p, float radius, SDL_Color c) {
        constexpr int kSegments = 20;
        auto rim = [&](int i) {
            const float a = 2 * std::numbers::pi_v<float> * i / kSegments;
            return p + radius * Vec2{std::cos(a), std::sin(a)};
        };
        std::vector<Vec2> tris;
        for (int i = 0; i < kSegments; ++i) tris.insert(tris.end(), {p, rim(i), rim(i + 1)});
        Triangles(tris, c);
    }
    // A filled rectangle between two corners.
    void Rect(Vec2 a, Vec2 b, SDL_Color c) { Triangles({a, {b.x, a.y}, b, a, b, {a.x, b.y}}, c); }
    void Cross(Vec2 p, float half, float width, SDL_Color c) {
        Line(p - Vec2{half, half}, p + Vec2{half, half}, width, c);
        Line(p - Vec2{half, -half}, p + Vec2{half, -half}, width, c);
    }
    // `align` places the text's box: (0, 0) puts its top left at `at`, (0.5, 0.5) its
    // centre, (1, 1) its bottom right. Upright text turns a quarter anticlockwise.
    void Text(const std::string& text, float size, Vec2 at, Vec2 align, SDL_Color c, bool bold = false,
              bool upright = false) {
        rw::Fonts::Raster raster;
        // Text is rasterised at the enlarged size, 15 becoming 30 pixels, so it is copied without
        // stretching. If rasterising fails the label is left out and the drawing goes on.
        if (!fonts_.Render(text, static_cast<int>(std::lround(size * kSuper)), bold, -1, raster)) return;
        Surface glyphs(SDL_CreateRGBSurfaceWithFormat(0, raster.width, raster.height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!glyphs) return;
        // The coverage becomes the pixel's alpha over a constant colour, and blending then gives
        // soft edges; the alpha in `c` itself is not used. Surface rows are stepped by `pitch`, in
        // bytes, because SDL may pad them, while the coverage is packed at the raster's width.
        for (int y = 0; y < raster.height; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(glyphs->pixels) + y * glyphs->pitch);
            for (int x = 0; x < raster.width; ++x)
                row[x] = Uint32(raster.coverage[std::size_t(y) * raster.width + x]) << 24 | c.r << 16 | c.g << 8 | c.b;
        }
        Texture tex(SDL_CreateTextureFromSurface(r_.get(), glyphs.get()));
        if (!tex) return;
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        const float w = raster.width, h = raster.height;
        const Vec2 box = upright ? Vec2{h, w} : Vec2{w, h};
        // Upright text swaps the sides of its box for the alignment, but `dst` keeps the unturned
        // size, since SDL turns it about its own centre. Example: text 40 pixels wide, aligned
        // right at x = 88, gets its centre at 176 - 20 = 156 and so ends at 176, which is 88
        // doubled.
        const Vec2 centre = at * kSuper + (Vec2{0.5f} - align) * box;
        const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
        SDL_RenderCopyExF(r_.get(), tex.get(), nullptr, &dst, upright ? -90 : 0, nullptr, SDL_FLIP_NONE);
    }
    float TextWidth(const std::string& text, float size) { return fonts_.Measure(text, size, false).x; }

private:
    // Takes three points for each triangle, with no sharing between them. Shapes are scaled to the
    // large surface here, so callers must pass picture coordinates and not scale them first.
    void Triangles(const std::vector<Vec2>& pts, SDL_Color c) {
        std::vector<SDL_Vertex> v;
        v.reserve(pts.size());
        for (Vec2 p : pts) v.push_back({{p.x * kSuper, p.y * kSuper}, c, {0, 0}});
        SDL_RenderGeometry(r_.get(), nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
    }

    Renderer r_;
    rw::Fonts& fonts_;
};

// The level's number is its index in the result. One missing or malformed file stops the whole
// run, so Draw can count on all kLevels entries.
std::vector<LevelData> ReadLevels(const std::string& dir) {
    if (!std::filesystem::is_directory(dir)) throw Error("no level folder " + dir);
    std::vector<LevelData> levels;
    for (int i = 0; i < kLevels; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.json", i);
        const auto path = std::filesystem::path(dir) / name;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        // Streaming an empty buffer sets the fail bit on `text`, so an empty file is reported as
        // unreadable too.
        if (!(in && text << in.rdbuf())) throw Error("cannot read " + path.string());
        auto parsed = ParseLevel(text.str(), path.string());
        if (!parsed.level) throw Error("bad level " + parsed.error);
        levels.push_back(std::move(*parsed.level));
    }
    return levels;
}

rw::tools::RunLog ReadRuns(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // On some systems a directory opens as a stream without an error, hence the separate test.
    if (!in || std::filesystem::is_directory(path)) throw Error("cannot read the run file " + path);
    auto log = rw::tools::ReadRunLog(in, kLevels);
    if (log.records == 0)
        throw Error("no level lines in the run file " + path +
                    " (expected lines like {\"level\": 3, \"won\": true, \"water\": 41})");
    return log;
}

// The log axis ends on the first 1-2-5 step above the largest value, with room to spare.
float AxisTop(float largest) {
    // The margin is 15 percent: a largest value of 40 needs 46 and gets 50, while 45 needs 51.75
    // and gets 100. The loop ends because the decades keep growing past any finite value.
    for (float decade = 1;; decade *= 10)
        for (float step : {1.f, 2.f, 5.f})
            if (step * decade >= largest * 1.15f) return step * decade;
}

void Draw(Canvas& cv, int width, int height, const std::vector<LevelData>& levels,
          const std::vector<Series>& series) {
    // The smaller ratio wins, so nothing outgrows the tighter side: 1600x960 gives 1, and 3200x960
    // still gives 1.
    const float u = std::min(width / 1600.f, height / 960.f);  // text and marks scale with the picture
    // The levels and water above; below them, how much each level asks of a careful player.
    const float left = 96 * u, top = 64 * u, right = width - 300 * u, bottom = height - 324 * u;
    // At 1600x960 the main plot ends at y = 636 and the lower chart runs from 720 to 920. The gap
    // holds the level numbers, the axis name and the lower chart's title.
    const float askTop = bottom + 84 * u, askBottom = height - 40 * u;
    // Starting at 10 puts the axis top at 20 or more even without enemies or runs, which keeps the
    // logarithm in Y well above zero.
    float largest = 10;
    for (const auto& l : levels)
        for (const auto& e : l.enemies) largest = std::max<float>(largest, e.level);
    for (const auto& s : series)
        for (const auto& r : s.log.levels) largest = std::max<float>(largest, r.water.value_or(0));
    const float axisTop = AxisTop(largest);
    // Each level has a slot and is drawn in its middle. At 1600 wide a slot is about 20 units, so
    // level 0 sits near x = 106, clear of the axis.
    auto X = [&](float level) { return left + (level + 0.5f) / kLevels * (right - left); };
    // Below 1 (no water left) is the axis's floor, a short gap under the 1 line.
    constexpr float kFloor = 0.5f;
    // Zero has no logarithm, so values below 1 are drawn at kFloor, on the bottom edge. With an
    // axis top of 100, Y(1) is log 2 / log 200, about 13 percent of the way up, and Y(10) about 57
    // percent.
    auto Y = [&](float v) {
        const float at = v < 1 ? kFloor : std::min(v, axisTop);
        return bottom - std::log10(at / kFloor) / std::log10(axisTop / kFloor) * (bottom - top);
    };

    cv.Clear({255, 255, 255, 255});
    cv.Text("Difficulty over the 60 levels", 26 * u, {(left + right) / 2, 18 * u}, {0.5f, 0}, kInk, true);
    for (float decade = 1; decade <= axisTop; decade *= 10)
        for (float step : {1.f, 2.f, 5.f}) {
            const float v = step * decade;
            if (v > axisTop) break;
            cv.Line({left, Y(v)}, {right, Y(v)}, 1 * u, kGrid);
            char label[16];
            std::snprintf(label, sizeof label, "%g", v);
            cv.Text(label, 15 * u, {left - 8 * u, Y(v)}, {1, 0.5f}, kInk);
        }
    // Y puts zero on the bottom edge, but the 1-2-5 loop starts at 1, so this label is placed by
    // hand.
    cv.Text("0", 15 * u, {left - 8 * u, bottom}, {1, 0.5f}, kInk);
    for (int i = 0; i < kLevels; i += 5) {
        cv.Line({X(i), top}, {X(i), bottom}, 1 * u, kGrid);
        cv.Line({X(i), bottom}, {X(i), bottom + 6 * u}, 1.5f * u, kFrame);
        cv.Text(std::to_string(i), 15 * u, {X(i), bottom + 9 * u}, {0.5f, 0}, kInk);
    }
    // Steps of five stop at 55, so the last level gets a tick of its own.
    cv.Line({X(59), bottom}, {X(59), bottom + 6 * u}, 1.5f * u, kFrame);
    cv.Text("59", 15 * u, {X(59), bottom + 9 * u}, {0.5f, 0}, kInk);
    cv.Polyline({{left, top}, {left, bottom}, {right, bottom}}, 1.5f * u, kFrame);
    cv.Text("level", 16 * u, {(left + right) / 2, bottom + 34 * u}, {0.5f, 0}, kInk);
    cv.Text("enemy level / water at the end (log scale)", 16 * u, {22 * u, (top + bottom) / 2}, {0.5f, 0.5f}, kInk, false,
            true);

    // What each level asks: its strongest enemy against a careful player's water, a bar
    // a level, the cycles' peaks dark; the teaching levels before them pale.
    auto askY = [&](float v) { return askBottom - std::clamp(v, 0.0f, 1.0f) * (askBottom - askTop); };
    for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        cv.Line({left, askY(v)}, {right, askY(v)}, 1 * u, kGrid);
        char label[16];
        std::snprintf(label, sizeof label, "%g", v);
        cv.Text(label, 13 * u, {left - 8 * u, askY(v)}, {1, 0.5f}, kInk);
    }
    // A bar fills 64 percent of its level's slot, so neighbours never touch.
    const float barHalf = 0.32f * (X(1) - X(0));
    for (int i = 0; i < kLevels; ++i) {
        const float ask = rw::LevelBuilder::Challenge(levels[i]);
        if (ask <= 0) continue;
        const int step = rw::LevelBuilder::CycleStep(i);
        // A negative step stands for the levels before the cycles begin, and step 2 for the peak.
        // Bars taller than 1 are cut off at the top by the clamp in askY.
        const SDL_Color c = step < 0 ? kAskTeach : step == 2 ? kAskPeak : kAsk;
        cv.Rect({X(i) - barHalf, askY(ask)}, {X(i) + barHalf, askY(0)}, c);
    }
    cv.Polyline({{left, askTop}, {left, askBottom}, {right, askBottom}}, 1.5f * u, kFrame);
    {
        float ay = askTop;
        const float ax = right + 28 * u;
        const std::pair<const char*, SDL_Color> keys[] = {
            {"teaching level", kAskTeach}, {"in a cycle of four", kAsk}, {"a cycle's peak", kAskPeak}};
        for (const auto& [text, c] : keys) {
            cv.Rect({ax + 6 * u, ay + 2 * u}, {ax + 22 * u, ay + 18 * u}, c);
            cv.Text(text, 15 * u, {ax + 36 * u, ay + 10 * u}, {0, 0.5f}, kInk);
            ay += 28 * u;
        }
    }
    cv.Text("what a level asks: its strongest enemy / a careful player's water there", 15 * u, {left, askTop - 12 * u},
            {0, 1}, kInk);

    // The strongest enemy under the dots; the kinds side by side so equal levels stay apart.
    std::vector<std::vector<Vec2>> strongest(1);
    for (int i = 0; i < kLevels; ++i) {
        int most = 0;
        for (const auto& e : levels[i].enemies) most = std::max(most, e.level);
        // A level without enemies ends the current line, so nothing is drawn across it: enemies on
        // levels 0 to 4 and from 6 on give two lines. A new line is opened only if the last has
        // points, so several empty levels in a row add just one.
        if (most > 0) strongest.back().push_back({X(i), Y(most)});
        else if (!strongest.back().empty()) strongest.emplace_back();
    }
    for (const auto& run : strongest) cv.Polyline(run, 2 * u, kStrongest);
    for (int i = 0; i < kLevels; ++i)
        for (const auto& e : levels[i].enemies) {
            const int k = static_cast<int>(e.kind);
            // The four kinds sit at -5.25, -1.75, 1.75 and 5.25 units from the level's centre,
            // inside its slot of about 20.
            const Vec2 p{X(i) + (k - 1.5f) * 3.5f * u, Y(e.level)};
            // The white disc is one unit larger and leaves a rim that separates overlapping dots.
            cv.Dot(p, 5 * u, {255, 255, 255, 255});
            cv.Dot(p, 4 * u, kKinds[k]);
        }

    // Water: the random-gate bot first, the best-gate bot over it, lost levels on top.
    std::vector<Vec2> lost;
    // Counts down so that index 0 is painted last and ends up on top.
    for (int s = static_cast<int>(series.size()) - 1; s >= 0; --s) {
        const bool best = s == 0;
        std::vector<std::vector<Vec2>> lines(1);
        for (int i = 0; i < kLevels; ++i) {
            const auto& r = series[s].log.levels[i];
            // A lost level without a water value gets its cross on the floor of the axis.
            if (r.played && !r.won) lost.push_back({X(i), Y(r.water.value_or(0))});
            // Only wins with a known water value join the line. A loss, an unplayed level or a
            // missing value breaks it, so the line never suggests a result that was not recorded.
            if (r.played && r.won && r.water) lines.back().push_back({X(i), Y(*r.water)});
            else if (!lines.back().empty()) lines.emplace_back();
        }
        for (const auto& line : lines) {
            cv.Polyline(line, (best ? 2.5f : 2) * u, best ? kBest : kRandom, best ? 0 : 9 * u);
            // These dots also keep a lone win visible between two breaks, because a dashed line
            // with one point draws nothing.
            for (Vec2 p : line) cv.Dot(p, (best ? 4 : 3) * u, best ? kBest : kRandom);
        }
    }
    for (Vec2 p : lost) cv.Cross(p, 6 * u, 3 * u, kLost);

    // The legend stands right of the plot, clear of the data.
    const float lx = right + 28 * u;
    float ly = top + 4 * u;
    // Calls `mark` with the centre of the symbol, writes the text beside it and moves `ly` down a
    // row. `ly` is shared by reference, so the order of the calls is the order of the legend.
    auto entry = [&](const std::string& text, auto mark) {
        mark(Vec2{lx + 14 * u, ly + 10 * u});
        cv.Text(text, 15 * u, {lx + 36 * u, ly + 10 * u}, {0, 0.5f}, kInk);
        ly += 28 * u;
    };
    cv.Text("Enemies", 16 * u, {lx, ly}, {0, 0}, kInk, true);
    ly += 28 * u;
    for (int k = 0; k < 4; ++k)
        entry(EnemyKindName(static_cast<EnemyKind>(k)), [&](Vec2 p) { cv.Dot(p, 5 * u, kKinds[k]); });
    entry("strongest enemy", [&](Vec2 p) { cv.Line(p - Vec2{14 * u, 0}, p + Vec2{14 * u, 0}, 2 * u, kStrongest); });
    if (series.empty()) return;
    ly += 14 * u;
    cv.Text("Water at the end", 16 * u, {lx, ly}, {0, 0}, kInk, true);
    ly += 28 * u;
    int lostCount = 0;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const bool best = s == 0;
        const SDL_Color c = best ? kBest : kRandom;
        int lostHere = 0, played = 0;
        for (const auto& r : series[s].log.levels) {
            // The flags add up as 0 or 1, and an unplayed level counts neither as played nor as
            // lost. With 50 played and 3 lost, the legend reads "won 47 of 50".
            played += r.played;
            lostHere += r.played && !r.won;
        }
        lostCount += lostHere;
        entry(series[s].name, [&](Vec2 p) {
            cv.Polyline({p - Vec2{14 * u, 0}, p + Vec2{14 * u, 0}}, (best ? 2.5f : 2) * u, c, best ? 0 : 9 * u);
            cv.Dot(p, (best ? 4 : 3) * u, c);
        });
        // entry has already moved a full row down; stepping back a little tucks the count close
        // under the name it belongs to.
        ly -= 6 * u;
        cv.Text("won " + std::to_string(played - lostHere) + " of " + std::to_string(played), 13 * u, {lx + 36 * u, ly},
                {0, 0}, kFrame);
        ly += 24 * u;
    }
    if (lostCount > 0) entry("lost level", [&](Vec2 p) { cv.Cross(p, 6 * u, 3 * u, kLost); });
}

bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto number = [](const char* b, const char* e, int& into) {
        auto [p, ec] = std::from_chars(b, e, into);
        // Requiring the parse to end exactly at `e` refuses leftovers: in "800x600x2" the second
        // number stops at the next x and fails. An empty side fails as well. `w` and `h` may
        // already be changed when the result is false.
        return ec == std::errc() && p == e;
    };
    return number(s.data(), s.data() + x, w) && number(s.data() + x + 1, s.data() + s.size(), h) && w >= 640 &&
           h >= 320 && w <= 8000 && h <= 8000;
}

int Run(int argc, char** argv) {
    std::string levelDir, runs, out;
    int width = 1600, height = 960;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so a known option at the very end is refused along with the
        // unknown ones.
        if (i + 1 >= argc || (a != "--levels" && a != "--runs" && a != "--out" && a != "--size"))
            throw Error("bad option \"" + a + "\" (use --levels DIR --runs FILE[,FILE2] --out FILE.png [--size WxH])");
        const std::string v = argv[++i];
        if (a == "--levels") levelDir = v;
        else if (a == "--runs") runs = v;
        else if (a == "--out") out = v;
        else if (!ParseSize(v, width, height)) throw Error("bad size \"" + v + "\" (use WxH, from 640x320 to 8000x8000)");
    }
    if (levelDir.empty() || out.empty()) throw Error("needs --levels DIR and --out FILE.png");
    if (!out.ends_with(".png")) throw Error("the output \"" + out + "\" is not a file name ending in .png");

    const auto levels = ReadLevels(levelDir);
    std::vector<Series> series;
    if (!runs.empty()) {
        const auto comma = runs.find(',');
        // Without a comma, substr takes the whole string as the first file. "a,b" gives two names,
        // while ",b", "a," and "a,b,c" are refused below.
        const std::string first = runs.substr(0, comma), second = comma == runs.npos ? "" : runs.substr(comma + 1);
        if (first.empty() || (comma != runs.npos && second.empty()) || second.find(',') != second.npos)
            throw Error("bad --runs \"" + runs + "\" (use one file, or two with a comma between)");
        series.push_back({"best-gate bot", ReadRuns(first)});
        if (!second.empty()) series.push_back({"random-gate bot", ReadRuns(second)});
    }

    rw::Fonts fonts;
    if (!fonts.Available()) throw Error(fonts.error());
    Surface big(SDL_CreateRGBSurfaceWithFormat(0, width * kSuper, height * kSuper, 32, SDL_PIXELFORMAT_ARGB8888));
    Surface small(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!big || !small) throw Error(std::string("cannot make the picture: ") + SDL_GetError());
    {
        // The inner block matters: leaving it destroys the Canvas, which flushes its queued
        // drawing into `big`. The texture below is copied from `big`, so it has to come after
        // that.
        Canvas cv(big.get(), fonts);
        Draw(cv, width, height, levels, series);
    }
    // Filtering down by two with a linear stretch averages each 2x2 block.
    Renderer shrink(SDL_CreateSoftwareRenderer(small.get()));
    // A failed renderer gives a null texture here, so the one test below covers both failures.
    Texture whole(shrink ? SDL_CreateTextureFromSurface(shrink.get(), big.get()) : nullptr);
    if (!whole) throw Error(std::string("cannot filter the picture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(whole.get(), SDL_ScaleModeLinear);
    // Plain copying replaces the pixels of `small`, with no mixing into what the new surface held.
    SDL_SetTextureBlendMode(whole.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(shrink.get(), whole.get(), nullptr, nullptr);
    SDL_RenderPresent(shrink.get());
    // RGB24 stores its bytes as red, green, blue, the order the PNG writer expects for three
    // channels, and drops the alpha. The pitch is passed on because rows may be padded.
    Surface rgb(SDL_ConvertSurfaceFormat(small.get(), SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb || !stbi_write_png(out.c_str(), width, height, 3, rgb->pixels, rgb->pitch))
        throw Error("cannot write " + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    rw::log::SetEcho(false);  // failures come back as one line of our own
    try {
        return Run(argc, argv);
    } catch (const Error& e) {
        std::fprintf(stderr, "curveplot: %s\n", e.what());
        return 2;
    }
}
