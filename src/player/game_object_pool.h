#pragma once
// Pooled short-lived objects: water missiles and water-collected effects. The pool
// makes a stock before the first frame, hands out inactive ones and grows when all
// are taken; an object returns simply by becoming inactive. Nothing is destroyed.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/template.h"

namespace rw {

class ParticleSystem;
class WaterMissle;

class GameObjectPool : public Component {
public:
    static constexpr const char* GAMEOBJECT_POOL_OBJECT_NAME = "GameObjectPool";
    static constexpr float WATER_COLLECTED_PS_DURATION = 1.0f;

    TemplateRef waterCollectedPS_Prefab;
    int waterCollectedPSPool_Size = 0;
    float WATER_PS_SCALE = 3;
    TemplateRef waterMissle_Prefab;
    int waterMisslePool_Size = 0;

    WaterMissle* GetWaterMissleFromPool();
    ParticleSystem* GetWaterCollectedPSFromPool();

    // For probes and tests: how many there are, and how many are taken (active).
    std::size_t missileCount() const { return waterMissles.size(); }
    std::size_t effectCount() const { return waterCollectedPS.size(); }
    std::size_t missilesTaken() const;
    std::size_t effectsTaken() const;

    void OnFirstRun() override;

private:
    ParticleSystem* MakeEffect();
    WaterMissle* MakeMissle();

    Vec3 farStoragePosition{0};
    std::vector<Ref<ParticleSystem>> waterCollectedPS;
    std::vector<Ref<WaterMissle>> waterMissles;
};

}  // namespace rw
