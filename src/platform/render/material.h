#pragma once
// Materials: how a surface is shaded. Renderers hold them through shared_ptr, so a
// change to a shared material shows on every renderer that uses it (the beam scrolls
// by moving its material's texture offset each frame).
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/render/texture.h"

namespace rw {

enum class Shading {
    Lit,       // sun, sky ambient and fog
    Unlit,     // colour and texture as they are, still fogged
    Additive,  // glows: added to what is behind, no depth write
    Alpha,     // see-through, blended by alpha, no depth write
    Sky,       // a scene's sky: the gradient below
};

// The colours of a sky from straight up, through the horizon, to straight down.
struct SkyGradient {
    Color top{0.30f, 0.62f, 0.98f, 1};
    Color horizon{0.78f, 0.90f, 1.00f, 1};
    Color bottom{0.55f, 0.70f, 0.85f, 1};
    float sunSize = 1;   // size of the sun's disc and glow; 0 hides the sun
    float exponent = 0.6f;  // how fast the horizon gives way to the top colour
};

class Material {
public:
    std::string name;
    Shading shading = Shading::Lit;
    Color color{};                   // multiplies the vertex colours and the texture
    TextureRef mainTexture;          // none = white
    Vec2 mainTextureOffset{0, 0};    // added to uv after scaling
    Vec2 mainTextureScale{1, 1};     // uv * scale + offset
    float specular = 0.15f;          // strength of a soft highlight (Lit)
    float rim = 0.25f;               // sky-tinted light on silhouettes (Lit)
    float emission = 0;              // 0..1: how far the colour ignores the light (Lit)
    bool doubleSided = false;        // draw back faces too
    SkyGradient sky;                 // used when shading is Sky

    bool transparent() const { return shading == Shading::Additive || shading == Shading::Alpha; }

    static std::shared_ptr<Material> Make(std::string name, Color color, Shading shading = Shading::Lit,
                                          TextureRef texture = nullptr);
    static std::shared_ptr<Material> MakeSky(std::string name, SkyGradient gradient);
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace rw
