#pragma once
// The water beam at the farm: spends the character's remaining water on the flower
// under the finger, at a rate that grows with the water left. While a finger is
// held, a line runs from the origin effect to an end effect just short of what the
// finger points at; the flower there gets the water of the previous firing frame.
#include <memory>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/template.h"

namespace rw {

class Canvas;
class GameController;
class LineRenderer;
class Text;

// What the beam tunes on its end effect's template before any copy is made: the
// volume of the effect's own looping sound.
struct BeamEndTuning {
    float audioVolume = 1;
};
using BeamEndTemplate = TunedTemplate<BeamEndTuning>;

class WaterBeam : public Component {
public:
    static constexpr const char* WATER_BEAM_OBJECT_NAME = "WaterBeam";

    TemplateRef beamLineRendererPrefab;  // carries a LineRenderer on its root
    TemplateRef beamStartPrefab;
    std::shared_ptr<BeamEndTemplate> beamEndPrefab;  // carries an AudioSource
    Ref<GameObject> beamEnd;
    float beamEndOffset = 1;
    float textureScrollSpeed = 8;
    float textureLengthScale = 3;
    bool StateActive = false;
    Ref<Canvas> waterUI;
    Ref<Text> waterText;
    float water = 0;
    float slowestWaterConsumtion = 5;

    // The spending multiplier for this much water left: 1 up to 10, then a power
    // of two between an eighth and a quarter of the water.
    static float IntensityFor(float water);
    // The size of the origin and end effects and the width of the line.
    static float BeamScaleFor(float water);

    void OnFirstRun() override;
    void Tick() override;

    // Read-only views for scripts and tests.
    float Intensity() const { return intensity; }
    float BeamScale() const { return beamScale; }
    float WaterDose() const { return waterDose; }
    bool BeamInitiated() const { return beamInitiated; }
    GameObject* BeamStart() const { return beamStart.get(); }
    GameObject* Beam() const { return beam.get(); }

private:
    void ShootBeamInDir(Vec3 start, Vec3 dir);

    Ref<GameObject> beamStart;
    Ref<GameObject> beam;
    Ref<LineRenderer> line;
    bool beamInitiated = false;
    float intensity = 0;
    Ref<GameController> gameController;
    float beamScale = 0;
    float waterDose = 0;
};

}  // namespace rw
