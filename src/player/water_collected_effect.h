#pragma once
// The effect shown where a droplet was picked up. It goes back to the pool by
// switching its object off once it has played for its playing time.
#include "platform/component.h"
#include "player/game_object_pool.h"

namespace rw {

class WaterCollectedEffect : public Component {
public:
    float playingTime = GameObjectPool::WATER_COLLECTED_PS_DURATION;

    // Each time the pool hands it out.
    void OnEnable() override;

private:
    Routine WaitAndDeactivate();
};

}  // namespace rw
