#pragma once
// The lighting of one scene: its sky, fog, the sun it uses and the ambient light
// taken from the sky. Ambient changes only when RefreshEnvironment() is called, so
// a new sky takes effect on the surfaces once the game asks for it.
#include <functional>
#include <optional>

#include "platform/handle.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/scene.h"

namespace rw {

class Runtime;

// Hemispherical ambient: colour from above, at the horizon and from below.
struct AmbientLight {
    Color sky{0.60f, 0.72f, 0.90f, 1};
    Color equator{0.62f, 0.68f, 0.74f, 1};
    Color ground{0.42f, 0.42f, 0.42f, 1};
};

class SceneLighting : public SceneSystem {
public:
    explicit SceneLighting(Scene& scene);

    MaterialRef skybox;          // Sky shading; a clear day unless set
    bool fog = true;
    Color fogColor{0.80f, 0.90f, 1.00f, 1};
    float fogStart = 30;         // distance from the camera where fog begins
    float fogEnd = 140;          // distance where only fog is left
    float ambientIntensity = 0.65f;  // scales the ambient taken from the sky
    Ref<Light> sun;              // none: the first active directional light

    // Blob shadows land on the ground below each object. The probe (a physics ray
    // down, once there is one) gives the ground height under a point; without one,
    // or when it finds nothing, the ground is at `shadowGroundHeight`.
    std::function<std::optional<float>(Vec3 from)> groundProbe;
    float shadowGroundHeight = 0;
    float shadowStrength = 0.5f;  // darkness right under an object on the ground
    float shadowFadeHeight = 6;    // height above the ground at which the blob is gone
    Color shadowColor{0.06f, 0.08f, 0.18f, 1};

    // Takes the ambient light from the current sky.
    void RefreshEnvironment();
    const AmbientLight& ambient() const { return ambient_; }
    Light* Sun() const;
    float GroundHeightBelow(Vec3 point) const;

    static MaterialRef DefaultSky();

private:
    Scene* scene_;
    AmbientLight ambient_;
};

// Gives every scene its SceneLighting from the start (call once at start-up).
void InstallRendering(Runtime& runtime);

}  // namespace rw
