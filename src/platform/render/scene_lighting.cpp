#include "platform/render/scene_lighting.h"

#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

SceneLighting::SceneLighting(Scene& scene) : skybox(DefaultSky()), scene_(&scene) { RefreshEnvironment(); }

MaterialRef SceneLighting::DefaultSky() { return Material::MakeSky("Default Sky", SkyGradient{}); }

void SceneLighting::RefreshEnvironment() {
    if (!skybox) return;  // no sky: the last ambient stays
    const SkyGradient& g = skybox->sky;
    // Light from above is mostly the upper sky; from the sides the horizon; from
    // below a dimmer ground bounce.
    ambient_.sky = Mix(g.top, g.horizon, 0.4f);
    ambient_.equator = g.horizon;
    ambient_.ground = Mix(g.bottom, g.horizon, 0.35f);
    ambient_.ground = {ambient_.ground.r * 0.75f, ambient_.ground.g * 0.75f, ambient_.ground.b * 0.75f, 1};
}

Light* SceneLighting::Sun() const {
    if (Light* l = sun.get(); l && l->isActiveAndEnabled()) return l;
    for (Light* l : scene_->FindObjectsOfType<Light>())
        if (l->type == Light::Type::Directional) return l;
    return nullptr;
}

float SceneLighting::GroundHeightBelow(Vec3 point) const {
    if (groundProbe)
        if (auto y = groundProbe(point)) return *y;
    return shadowGroundHeight;
}

void InstallRendering(Runtime& runtime) {
    runtime.AddSystemFactory([](Scene& s) { return std::make_unique<SceneLighting>(s); });
}

}  // namespace rw
