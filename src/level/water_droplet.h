#pragma once
// A water droplet: places itself across the path between its marks, leaves the
// level's hierarchy, then spins and bobs until the character picks it up.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class WaterDroplet : public Component {
public:
    static constexpr const char* WATER_DROPLET_TAG = "WaterDroplet";
    static constexpr const char* WATER_DROPLET_HOLDER_TAG = "WaterDropletHolder";
    static constexpr int WATER_DROPLET_VALUE = 5;

    float amplitude = 0.3f;
    float startTimeOffset = 0;
    Ref<GameObject> right;
    Ref<GameObject> left;
    float height = 0;
    float Lambda = 0.5f;

    void OnFirstRun() override;

private:
    Routine BounceAfterOffset();
    void EndlessBounce(bool up);
};

}  // namespace rw
