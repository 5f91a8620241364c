/*
 * Builds materials ready for sharing; whatever the caller doesn't pass keeps its class default.
 */
#include "platform/render/material.h"

namespace rw {

MaterialRef Material::Make(std::string name, Color color, Shading shading, TextureRef texture) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->shading = shading;
    m->mainTexture = std::move(texture);
    return m;
}

// The gradient is copied in, so changing the caller's later has no effect here.
MaterialRef Material::MakeSky(std::string name, SkyGradient gradient) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->shading = Shading::Sky;
    m->sky = gradient;
    return m;
}

}  // namespace rw
