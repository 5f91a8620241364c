#pragma once
// Hints for a newcomer, each shown once per installation (a saved key): at the first
// farm visit "Hold to water" with a hand over the farm, and on the first level with
// an enemy how a missile beats one. The farm's hint also comes back whenever the
// beam has stood idle with water left for a while, since the watering only ends
// when the water is spent.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class GameController;
class WaterBeam;

class HintsController : public Component {
public:
    Ref<GameObject> canvas;     // the hints' canvas, shown while one of them is
    Ref<GameObject> farmHint;   // "Hold to water" and the hand
    Ref<GameObject> farmHand;   // presses down and up while the hint shows
    Ref<GameObject> enemyHint;  // the missile's rule
    float idleSeconds = 1.5f;   // the beam idle this long with water left brings the farm hint back
    float enemyHintSeconds = 6;

    void OnFirstRun() override;
    void LateTick() override;

    // Read-only views for tests.
    float beamIdle() const { return beamIdle_; }

private:
    void WatchTheFarm(float dt);
    void WatchTheRun(float dt);
    bool TakeOnce(const char* key);

    Ref<GameController> gameController;
    Ref<WaterBeam> beam;
    float beamIdle_ = 0;
    bool farmFirstVisit_ = false;  // this watering shows the hint from its start
    bool wateringSeen_ = false;
    bool runSeen_ = false;
    float enemyHintLeft_ = 0;
    float handClock_ = 0;
};

}  // namespace rw
