#pragma once
// The farm and the water beam of the main scene, and the templates of the flowers
// they use: the farm's flowers (tagged "Flower") and the shop's preview flowers
// (tagged "ShopFlower") for the initial flower and each of the nine kinds.
#include <memory>
#include <vector>

#include "farm/water_beam.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/template.h"

namespace rw {
class Farm;
class Runtime;
}

namespace rw::content {

struct Assets;
struct FarmArt;

// What a flower template is tuned with.
struct FlowerTuning {
    int kind = -1;  // -1 the initial flower, 0..8 a kind
    float maxGrowthScale = 5;
    float waterToGrowthConversionRatio = 0.2f;
};

struct FarmTemplates {
    TemplateRef initialFlower;
    std::vector<TemplateRef> flowers;  // kinds 0..8
    TemplateRef shopInitialFlower;
    std::vector<TemplateRef> shopFlowers;
    TemplateRef beamLine;
    TemplateRef beamStart;
    std::shared_ptr<BeamEndTemplate> beamEnd;

    // Made once per run from the art and the assets (InstallContentServices).
    static std::shared_ptr<FarmTemplates> Make(const FarmArt& art, const Assets& assets);
};

// Where the camera watches the watering from, relative to the farm's centre, and
// how it is turned: the farm fills the width of a phone held upright.
Vec3 FarmCameraOffset();
Quat FarmCameraRotation();

struct BuiltFarm {
    Farm* farm = nullptr;
    WaterBeam* beam = nullptr;
};

// The farm root (hidden until the watering), its camera point, and the water beam
// with its water label, around `centre`.
BuiltFarm BuildFarm(Scene& scene, Vec3 centre);

// The farm's island, soil and fence under `root` (the shop's preview uses it too).
void BuildFarmGround(Scene& scene, GameObject& root, bool withCollider);

}  // namespace rw::content
