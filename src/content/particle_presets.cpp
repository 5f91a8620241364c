/*
 * Keeps a table of particle effects and turns a row of it into a configured ParticleSystem on a
 * game object. The table is built at the first request and shared from then on, so a row found by
 * name can be held by reference. AddParticles finds the row, adds the component, settles its
 * material, applies a one-shot burst if the row has one, and then copies over the values that the
 * row sets. That order matters: the copied values land on top of what the burst has set up. A
 * value the row leaves empty is not written, so the component keeps what it had.
 */
#include "content/particle_presets.h"

#include <stdexcept>

#include "platform/object.h"
#include "platform/render/texture.h"

namespace rw::content {

namespace {

using Space = ParticleSystem::Space;
using Shape = ParticleSystem::Shape;
using Key = ParticleSystem::ColorKey;

// Pass the smaller value first: the pair goes into the range as given, with no swap or check here.
ParticleSystem::Range Between(float min, float max) { return {min, max}; }
Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
const Color kWhite = Rgb(1, 1, 1);

// Colour over a particle's life, multiplying its start colour.
const std::vector<Key> kFadeOut = {{0, Rgb(1, 1, 1, 1)}, {1, Rgb(1, 1, 1, 0)}};
std::vector<Key> FadeInAndOut(float peakAt, float peak = 1) {
    return {{0, Rgb(1, 1, 1, 0)}, {peakAt, Rgb(1, 1, 1, peak)}, {1, Rgb(1, 1, 1, 0)}};
}

// The fields of a row must be named in the order ParticlePreset declares them, or the designated
// initialisers do not compile. Rows with a look carry their tint in the material and leave the
// start colours alone. Rows without one tint through `color` and `color2` instead; Glints sets
// just the second and Blossom Petals neither, so a caller that wants the flower's colours has to
// set them on the system it gets back.
std::vector<ParticlePreset> MakePresets() {
    return {
        // The character's.
        // Under the hem while it hovers: blended rather than added, so that it shows
        // on a pale path too.
        {.name = "Hover",
         .look = ParticleLook{"Hover Glow", Rgb(0.35f, 0.7f, 1.0f, 0.85f), Shading::Alpha, 0.25f},
         .playOnAwake = false,
         .space = Space::World,
         .radius = 0.12f,
         .angle = 35,
         .rate = 38,
         .lifetime = Between(0.25f, 0.45f),
         .speed = Between(0.6f, 1.4f),
         .size = Between(0.18f, 0.32f),
         .endSize = 0.1f,
         .overLifetime = kFadeOut},
        // At the wand's tip while it charges.
        {.name = "Cast Sparkle",
         .look = ParticleLook{"Cast Sparkle", Rgb(0.6f, 0.9f, 1.0f), Shading::Additive, 0.1f},
         .playOnAwake = false,
         .space = Space::World,
         .shape = Shape::Sphere,
         .radius = 0.12f,
         .rate = 30,
         .lifetime = Between(0.3f, 0.6f),
         .speed = Between(0.2f, 0.8f),
         .size = Between(0.08f, 0.2f),
         .endSize = 0},

        // The water missile's trail and its burst where it hits.
        {.name = "Missile Trail",
         .look = ParticleLook{"Sparkle", Rgb(0.55f, 0.85f, 1.0f)},
         .playOnAwake = false,
         .space = Space::World,
         .shape = Shape::Sphere,
         .radius = 0.45f,
         .rate = 45,
         .lifetime = Between(0.3f, 0.55f),
         .speed = Between(0.2f, 1.0f),
         .size = Between(0.4f, 0.8f),
         .endSize = 0.2f,
         .overLifetime = kFadeOut},
        {.name = "Missile Burst",
         .look = ParticleLook{"Splash", Rgb(0.75f, 0.90f, 1.0f), Shading::Alpha, 0.4f},
         .oneShot = OneShot{36, 0.4f, 0.6f},
         .space = Space::World,
         .lifetime = Between(0.4f, 0.8f),
         .speed = Between(5.0f, 12.0f),
         .size = Between(0.3f, 0.7f),
         .endSize = 0.3f,
         .gravity = 0.8f,
         .drag = 1.5f,
         .overLifetime = kFadeOut},

        // A drop collected on the path. Sizes and speeds are a third of what shows:
        // the pool scales every effect by 3.
        {.name = "Collected Splash",
         .look = ParticleLook{"Collected Splash", Rgb(0.55f, 0.82f, 1.0f), Shading::Alpha, 0.45f},
         .oneShot = OneShot{22, 0.08f, 0.5f},
         .space = Space::World,
         .lifetime = Between(0.45f, 0.8f),
         .speed = Between(0.6f, 1.4f),
         .size = Between(0.06f, 0.12f),
         .endSize = 0.4f,
         .gravity = 0.35f,
         .overLifetime = kFadeOut},
        {.name = "Collected Sparkle",
         .look = ParticleLook{"Sparkle", Rgb(0.75f, 0.95f, 1.0f)},
         .oneShot = OneShot{12, 0.15f, 0.3f},
         .lifetime = Between(0.5f, 0.8f),
         .speed = Between(0.2f, 0.5f),
         .size = Between(0.15f, 0.25f),
         .endSize = 0,
         .overLifetime = kFadeOut},

        // The farm's, in the farm's materials. A few glints drifting about a precious
        // flower's head, in the colour of its petals.
        {.name = "Glints",
         .shape = Shape::Sphere,
         .radius = 0.12f,
         .rate = 5,
         .lifetime = Between(0.7f, 1.2f),
         .speed = Between(0.05f, 0.15f),
         .size = Between(0.05f, 0.09f),
         .color2 = kWhite,
         .endSize = 0.3f,
         .overLifetime = FadeInAndOut(0.3f)},
        // A blossoming flower's petals (in its colours) with a few golden sparks.
        {.name = "Blossom Petals",
         .oneShot = OneShot{26, 0.45f, 0.5f},
         .space = Space::World,
         .lifetime = Between(0.8f, 1.3f),
         .speed = Between(2.0f, 4.0f),
         .size = Between(0.2f, 0.36f),
         .endSize = 0.35f,
         .gravity = 0.35f,
         .drag = 1.5f,
         .overLifetime = {{0, Rgb(1, 1, 1, 1)}, {0.65f, Rgb(1, 1, 1, 0.9f)}, {1, Rgb(1, 1, 1, 0)}}},
        {.name = "Blossom Sparks",
         .oneShot = OneShot{16, 0.3f, 0.5f},
         .space = Space::World,
         .lifetime = Between(0.6f, 1.1f),
         .speed = Between(1.0f, 3.0f),
         .size = Between(0.14f, 0.26f),
         .color = Rgb(1.0f, 0.85f, 0.35f),
         .color2 = Rgb(1.0f, 1.0f, 0.8f),
         .endSize = 0.1f,
         .gravity = -0.08f,
         .drag = 1.0f},
        // The beam: a swirl about its orb, and water spraying and falling where it lands
        // in a soft mist.
        {.name = "Beam Swirl",
         .shape = Shape::Sphere,
         .radius = 0.4f,
         .rate = 16,
         .lifetime = Between(0.5f, 0.9f),
         .speed = Between(0.2f, 0.6f),
         .size = Between(0.08f, 0.16f),
         .color = Rgb(0.55f, 0.85f, 1.0f),
         .color2 = kWhite,
         .endSize = 0.2f,
         .overLifetime = FadeInAndOut(0.25f)},
        {.name = "Beam Drops",
         .space = Space::World,
         .shape = Shape::Sphere,
         .radius = 0.2f,
         .rate = 90,
         .lifetime = Between(0.45f, 0.8f),
         .speed = Between(1.5f, 3.2f),
         .size = Between(0.16f, 0.32f),
         .color = Rgb(0.70f, 0.88f, 1.0f),
         .color2 = kWhite,
         .endSize = 0.5f,
         .gravity = 1.0f,
         .overLifetime = {{0, Rgb(1, 1, 1, 0.95f)}, {0.7f, Rgb(1, 1, 1, 0.7f)}, {1, Rgb(1, 1, 1, 0)}}},
        {.name = "Beam Mist",
         .shape = Shape::Sphere,
         .radius = 0.25f,
         .rate = 14,
         .lifetime = Between(0.35f, 0.6f),
         .speed = Between(0.2f, 0.5f),
         .size = Between(0.5f, 0.9f),
         .color = Rgb(0.45f, 0.75f, 1.0f, 0.6f),
         .endSize = 1.6f,
         .overLifetime = FadeInAndOut(0.3f, 0.8f)},
    };
}

// Tests whether the row holds a value, not whether that value is non-zero: Hover's playOnAwake of
// false and Cast Sparkle's endSize of 0 are both written. T is deduced from both arguments, so the
// field and the optional must have exactly the same type.
template <class T>
void Set(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

}  // namespace

// The local static is built once, at the first call, and lives until the program ends. Do not call
// this from another source file's static initialiser: kFadeOut and kWhite, which the rows copy,
// might not be constructed yet.
const std::vector<ParticlePreset>& ParticlePresets() {
    static const std::vector<ParticlePreset> presets = MakePresets();
    return presets;
}

// A linear search by exact, case-sensitive name. The first match wins, so a second row with the
// same name would never be found; keep names unique.
const ParticlePreset& ParticlePresetNamed(std::string_view name) {
    for (const ParticlePreset& p : ParticlePresets())
        if (p.name == name) return p;
    // The view is copied into a string because a string_view cannot be joined to one with +.
    throw std::logic_error("no particle preset \"" + std::string(name) + "\"");
}

ParticleSystem& AddParticles(GameObject& o, std::string_view name, MaterialRef material) {
    // Looked up before the component is added, so that an unknown name throws while the object is
    // still untouched.
    const ParticlePreset& p = ParticlePresetNamed(name);
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    // A row's own look wins, and a material passed along with it is ignored. For a row without a
    // look the argument is used as it is, so leaving it out there sets a null material.
    if (const auto& look = p.look)
        ps.material = Material::Make(look->name, look->color, look->shading, textures::SoftDot(64, look->hardness));
    else
        ps.material = std::move(material);
    // First: a one-shot sets the emission, the shape and playing on awake.
    if (const auto& shot = p.oneShot) ps.SetOneShotBurst(shot->count, shot->radius, shot->cycle);
    // From here on a row's value overrides the burst's. Missile Burst leaves playOnAwake, shape
    // and radius empty, so its burst radius of 0.4 stands; a `.radius` added to that row would
    // replace it.
    Set(ps.playOnAwake, p.playOnAwake);
    Set(ps.simulationSpace, p.space);
    Set(ps.shape, p.shape);
    Set(ps.radius, p.radius);
    Set(ps.angle, p.angle);
    // The one-shot rows leave the rate empty, so that the emission set up by the burst is not
    // overwritten here.
    Set(ps.rateOverTime, p.rate);
    Set(ps.startLifetime, p.lifetime);
    Set(ps.startSpeed, p.speed);
    Set(ps.startSize, p.size);
    Set(ps.startColor, p.color);
    Set(ps.startColor2, p.color2);
    Set(ps.endSize, p.endSize);
    // The sign matters: Blossom Sparks uses -0.08, so its sparks are pulled the opposite way from
    // the falling Beam Drops at 1.0.
    Set(ps.gravity, p.gravity);
    Set(ps.drag, p.drag);
    // The keys are a plain vector, so emptiness stands for "not set", and a row cannot ask for an
    // empty list. Cast Sparkle and Blossom Sparks set none and end by shrinking instead.
    if (!p.overLifetime.empty()) ps.colorOverLifetime = p.overLifetime;
    // Returned by reference so that the caller can go on adjusting this one system; the shared row
    // stays unchanged.
    return ps;
}

}  // namespace rw::content
