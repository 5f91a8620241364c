#include "player/water_collected_effect.h"

#include "platform/object.h"

namespace rw {

void WaterCollectedEffect::OnEnable() {
    // Switching the object off stops this routine, so a parked effect never runs it.
    StartRoutine(WaitAndDeactivate());
}

Routine WaterCollectedEffect::WaitAndDeactivate() {
    co_await WaitSeconds{playingTime};
    gameObject().SetActive(false);
}

}  // namespace rw
