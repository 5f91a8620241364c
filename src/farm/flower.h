#pragma once
// A farm flower: grows with the water it gets, blossoms into gold at its full size,
// gives back the water it did not need.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class GameController;
class ParticleSystem;
class WaterBeam;

class Flower : public Component {
public:
    static constexpr const char* FLOWER_TAG = "Flower";

    Ref<GameObject> flowerMesh;
    int FlowerIndex = -1;
    float GrowthScale = 1;
    float MaxGrowthScale = 5;
    Ref<ParticleSystem> BlossomPS;
    float waterToGrowthConversionRatio = 0.2f;
    int I = 0;
    int J = 0;

    // How far it has grown from size 1 towards its blossom, 0 to 1.
    float BlossomProgress() const;

    void Water(float dose);
    void SetScale(float scale);

    void OnFirstRun() override;
    void LateTick() override;

private:
    void PlayPS();

    bool wateredThisFrame = false;
    Ref<GameController> gameController;
    Ref<WaterBeam> waterBeam;
    float waterDose = 0;
    bool blossomedThisFrame = false;
    float fullBlossomWaterDose = 20;
    Ref<AudioPlayer> audioPlayer;
    float psCooldown = 0.25f;
    float psTimer = 0;
};

}  // namespace rw
