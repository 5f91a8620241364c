#pragma once
// Textures kept on the CPU as 8-bit RGBA; the renderer uploads them (with mipmaps)
// once and again after Changed(). Row 0 is v = 0. Procedural ones below tile where
// they are meant to be repeated (ripples, checker, noise).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rw {

class Texture {
public:
    enum class Wrap { Repeat, Clamp };

    // Sizes are clamped to 1..4096.
    Texture(int width, int height, std::string name = "texture");

    std::string name;
    Wrap wrapU = Wrap::Repeat;
    Wrap wrapV = Wrap::Repeat;
    bool smooth = true;  // linear filtering with mipmaps; false = nearest

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const {
        Paint();
        return pixels_;
    }
    std::uint64_t version() const { return version_; }

    void SetPixel(int x, int y, Color c);  // colour channels clamped to 0..1
    Color GetPixel(int x, int y) const;    // coordinates wrap
    // Call after SetPixel so that the renderer uploads the change.
    void Changed() { ++version_; }
    // `paint` sets the pixels the first time anything reads or sets one: a run that
    // draws nothing (headless) never makes the pictures of its materials, nor holds
    // their pixels.
    void PaintOnFirstUse(std::function<void(Texture&)> paint) { paint_ = std::move(paint); }
    bool painted() const { return !paint_; }

private:
    void Paint() const;

    int width_, height_;
    mutable std::vector<std::uint8_t> pixels_;  // made on first use
    std::uint64_t version_ = 1;
    mutable std::function<void(Texture&)> paint_;
};

using TextureRef = std::shared_ptr<Texture>;

Color Mix(Color a, Color b, float t);

namespace textures {

TextureRef Solid(Color c);
// From `from` at v = 0 to `to` at v = 1 (vertical), or along u.
TextureRef Gradient(Color from, Color to, int size = 64, bool vertical = true);
// `count` stripes along u with soft edges (0 = hard, 1 = a sine wave); tiles in u.
TextureRef Stripes(Color a, Color b, int count = 4, float softness = 0.3f, int width = 128, int height = 8);
// Flowing water for a scrolling beam: wavy light bands running along u over a deep
// colour, bright in the core and fading to transparent at both edges of v. Tiles in u.
TextureRef WaterRipples(Color deep, Color light, int width = 128, int height = 64, std::uint32_t seed = 7);
TextureRef Checker(Color a, Color b, int cells = 8, int size = 128);
// Smooth value noise between two colours, `scale` blobs across; tiles both ways.
TextureRef SoftNoise(Color a, Color b, int size = 128, int scale = 8, std::uint32_t seed = 1);
// A white disc whose alpha falls off smoothly to 0 at the rim (particles, blob
// shadows). `hardness` 0 is a soft glow, 1 a disc with a thin soft edge.
// Shared by everyone who asks for the same size and hardness: read it, never change it.
TextureRef SoftDot(int size = 64, float hardness = 0.2f);

}  // namespace textures
}  // namespace rw
