#pragma once
// The particle effects of the game as named rows, in one place: a template adds
// one by its name. The farm's effects share the farm's own materials, which their
// templates hand in; the others make theirs from the row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/particles.h"

namespace rw {
class GameObject;
}

namespace rw::content {

// A material of its own for each system: soft dots of a colour.
struct ParticleLook {
    std::string name;
    Color color;
    Shading shading = Shading::Additive;
    float hardness = 0.15f;  // of the soft dot's edge
};

// Particles all at once from a sphere, each time the effect is played.
struct OneShot {
    int count = 10;
    float radius = 0.1f;
    float cycle = 1;  // seconds
};

// What a preset sets; what it leaves empty keeps the particle system's own default.
struct ParticlePreset {
    std::string name;
    std::optional<ParticleLook> look{};  // none: the template hands in the material
    std::optional<OneShot> oneShot{};
    std::optional<bool> playOnAwake{};
    std::optional<ParticleSystem::Space> space{};
    std::optional<ParticleSystem::Shape> shape{};
    std::optional<float> radius{}, angle{}, rate{};
    std::optional<ParticleSystem::Range> lifetime{}, speed{}, size{};
    std::optional<Color> color{}, color2{};
    std::optional<float> endSize{}, gravity{}, drag{};
    std::vector<ParticleSystem::ColorKey> overLifetime{};  // empty: none
};

const std::vector<ParticlePreset>& ParticlePresets();
// The preset called `name`; a name without a row is a mistake in the game's code.
const ParticlePreset& ParticlePresetNamed(std::string_view name);

// Adds the preset `name` to `o`: with the row's own material, or with `material`
// where the row has none.
ParticleSystem& AddParticles(GameObject& o, std::string_view name, MaterialRef material = nullptr);

}  // namespace rw::content
