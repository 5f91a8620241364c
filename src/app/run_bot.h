#pragma once
// A simple player for benchmarks, screenshots and soak runs: it steers the character
// through the real input path (a held press on the steering side, slid sideways)
// towards the next droplet ahead, or through the better gate of the next pair.
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace rw {
class GameObject;
class GateDuo;
class Runtime;
class Scene;
class PlayerController;
}  // namespace rw

namespace rw::app {

class RunBot {
public:
    explicit RunBot(Runtime& runtime) : rt_(runtime) {}

    // How far ahead it looks for droplets and gates, in world units.
    float lookAhead = 18;
    // While paused it lets go and leaves the pointer to others.
    bool paused = false;

    // Queues this frame's pointer events; call before each Runtime::Frame.
    void BeforeFrame();

    // The lane fraction it is steering for, or a negative value when it has none.
    float goal() const { return goal_; }
    int presses() const { return presses_; }

private:
    float ChooseGoal(const PlayerController& pc);
    // What it steers for, found once per level.
    void Survey(Scene& scene);

    Runtime& rt_;
    bool holding_ = false;
    Vec2 anchor_{0};
    float goal_ = -1;
    int presses_ = 0;
    const PlayerController* surveyedFor_ = nullptr;
    std::vector<Ref<GameObject>> droplets_;
    std::vector<Ref<GateDuo>> gates_;
};

}  // namespace rw::app
