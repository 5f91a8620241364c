/*
 * Holds 8-bit RGBA pictures and makes procedural ones whose pixels are computed late. A maker in
 * the textures namespace hands Fill a colour function of u and v, and Fill stores it as a paint
 * function instead of running it. The first pixel access goes through Paint, which allocates the
 * buffer, runs that function once and drops it. Colour functions therefore capture their inputs by
 * value, as they run long after the maker has returned.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace rw {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Rounds to nearest instead of cutting off: 0.5 becomes 127.5, then 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// The remainder keeps the sign in C++, hence the second step: for n = 8, -1 gives -1, then 7.
int WrapIndex(int v, int n) { return ((v % n) + n) % n; }
}  // namespace

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Texture::Texture(int width, int height, std::string n)
    : name(std::move(n)),
      width_(std::clamp(width, 1, 4096)),
      height_(std::clamp(height, 1, 4096)) {}

void Texture::Paint() const {
    // The pixels are made on first use too, white until painted.
    if (pixels_.empty()) pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 255);
    if (!paint_) return;
    // The function is moved out and cleared before it runs, because it calls SetPixel, which calls
    // Paint again. That inner call must find nothing to do, or it would recurse without end.
    auto paint = std::move(paint_);
    paint_ = nullptr;
    // Textures are made as shared, changeable objects: only the painting is put off.
    paint(const_cast<Texture&>(*this));
}

void Texture::SetPixel(int x, int y, Color c) {
    // Painting comes first, so that a pending picture can't later overwrite this pixel. Writes
    // outside the texture are then dropped, whereas GetPixel wraps.
    Paint();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    Paint();
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(WrapIndex(y, height_)) * width_ + WrapIndex(x, width_)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace textures {

namespace {
// The colour at each pixel's centre, worked out when the texture is first used.
template <class F>
TextureRef Fill(int w, int h, const char* name, F colourAt) {
    auto t = std::make_shared<Texture>(w, h, name);
    // The texture arrives as an argument; capturing the shared pointer would make the texture own
    // itself and never be freed. Samples lie at pixel centres: a width of 4 gives u = 0.125,
    // 0.375, 0.625 and 0.875.
    t->PaintOnFirstUse([colourAt = std::move(colourAt)](Texture& t) {
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                t.SetPixel(x, y, colourAt((x + 0.5f) / t.width(), (y + 0.5f) / t.height()));
    });
    return t;
}

// Tileable value noise on a grid of cells, smooth between lattice points.
struct ValueNoise {
    int cellsU, cellsV;
    std::vector<float> lattice;
    ValueNoise(int n, std::uint32_t seed) : ValueNoise(n, n, seed) {}
    ValueNoise(int nu, int nv, std::uint32_t seed)
        : cellsU(std::max(nu, 1)), cellsV(std::max(nv, 1)), lattice(static_cast<std::size_t>(cellsU) * cellsV) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(0, 1);
        for (float& v : lattice) v = d(rng);
    }
    // Wrapping makes the noise tile: in the last cell, x0 + 1 reads column 0 again.
    float At(int x, int y) const { return lattice[WrapIndex(y, cellsV) * cellsU + WrapIndex(x, cellsU)]; }
    float operator()(float u, float v) const {
        float fx = u * cellsU, fy = v * cellsV;
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        // Smooth is flat at both ends, so neighbouring cells meet without a visible crease.
        float tx = Smooth(0, 1, fx - x0), ty = Smooth(0, 1, fy - y0);
        float a = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * tx;
        float b = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    }
};
}  // namespace

TextureRef Solid(Color c) {
    return Fill(1, 1, "solid", [c](float, float) { return c; });
}

TextureRef Gradient(Color from, Color to, int size, bool vertical) {
    auto t = Fill(vertical ? 1 : size, vertical ? size : 1, "gradient",
                  [=](float u, float v) { return Mix(from, to, vertical ? v : u); });
    // Repeating would let filtering blend the two end colours into each other at the border.
    t->wrapU = t->wrapV = Texture::Wrap::Clamp;
    return t;
}

TextureRef Stripes(Color a, Color b, int count, float softness, int width, int height) {
    count = std::max(count, 1);
    softness = std::clamp(softness, 0.0f, 1.0f);
    return Fill(width, height, "stripes", [=](float u, float) {
        float w = 0.5f + 0.5f * std::sin(u * count * 2 * kPi);  // 1 in a's stripes
        // The floor keeps the two edges apart, as Smooth divides by their difference. A softness
        // of 0.3 gives 0.15, so colours blend while w runs from 0.35 to 0.65.
        float edge = std::max(softness, 1e-3f) * 0.5f;
        return Mix(b, a, Smooth(0.5f - edge, 0.5f + edge, w));
    });
}

TextureRef WaterRipples(Color deep, Color light, int width, int height, std::uint32_t seed) {
    // Streaks stretched along the flow (few cells along u, many across v), over a
    // bright core that fades to the deep colour and then to nothing at the edges.
    ValueNoise streaks(3, 12, seed), glints(6, 5, seed * 31u + 5u);
    auto t = Fill(width, height, "water ripples", [=](float u, float v) {
        float across = std::fabs(v - 0.5f) * 2;  // 0 in the core, 1 at the edges
        // Two whole waves over u, so the wobble matches at u = 0 and u = 1 and the tiling holds.
        float wobble = 0.06f * std::sin(u * 2 * kPi * 2);
        float streak = Smooth(0.5f, 0.85f, streaks(u, v + wobble));
        float glint = Smooth(0.72f, 0.95f, glints(u, v));
        float core = 1 - Smooth(0.0f, 0.6f, across);
        float shine = std::clamp(core * 0.65f + streak * 0.45f + glint * 0.5f, 0.0f, 1.0f);
        Color c = Mix(deep, light, shine);
        // Replaces the mixed alpha: full strength up to 0.6 of the way out, then down to 0, with
        // streaks raising it from 0.8 to 1.
        c.a = (1 - Smooth(0.6f, 1.0f, across)) * (0.8f + 0.2f * streak);
        return c;
    });
    t->wrapV = Texture::Wrap::Clamp;
    return t;
}

TextureRef Checker(Color a, Color b, int cells, int size) {
    cells = std::max(cells, 1);
    auto t = Fill(size, size, "checker", [=](float u, float v) {
        int cx = static_cast<int>(u * cells), cy = static_cast<int>(v * cells);
        return (cx + cy) % 2 == 0 ? a : b;
    });
    return t;
}

TextureRef SoftNoise(Color a, Color b, int size, int scale, std::uint32_t seed) {
    ValueNoise coarse(scale, seed), fine(scale * 2, seed * 7919u + 13u);
    return Fill(size, size, "soft noise", [=](float u, float v) {
        // The weights add up to 1, which keeps n within 0..1.
        float n = coarse(u, v) * 0.7f + fine(u, v) * 0.3f;
        return Mix(a, b, Smooth(0.2f, 0.8f, n));
    });
}

TextureRef SoftDot(int size, float hardness) {
    // Below 1 so that Smooth never divides by zero. Clamping before the lookup also lets 0.95 and
    // 1 share one entry.
    hardness = std::clamp(hardness, 0.0f, 0.95f);
    // Every particle template asks for one, on every level: the same dot is made once
    // (and uploaded once).
    static std::mutex lock;
    static std::map<std::pair<int, float>, TextureRef> made;
    const std::lock_guard<std::mutex> held(lock);
    // Inserts an empty entry for a new key; the reference stays valid and is filled in below.
    TextureRef& known = made[{size, hardness}];
    if (known) return known;
    auto t = Fill(size, size, "soft dot", [=](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;  // 0 centre, 1 rim
        // Corners have r above 1 and clamp to alpha 0. With hardness 0.2 and r = 0.6, a is 0.5 and
        // the stored alpha 0.25.
        float a = 1 - Smooth(hardness, 1.0f, r);
        return Color{1, 1, 1, a * a};
    });
    t->wrapU = t->wrapV = Texture::Wrap::Clamp;
    known = t;
    return t;
}

}  // namespace textures
}  // namespace rw
