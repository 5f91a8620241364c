#pragma once
// What happens in a run that the screen and the hands answer: a gate's value, a
// droplet, a missile's launch, a hit, a defeated enemy, a blossom. The game's parts
// report here; the pop-ups, shakes and vibrations listen. Nothing of the game's
// rules listens, so a scene without this object plays exactly as one with it.
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace rw {

class RunEvents : public Component {
public:
    static constexpr const char* RUN_EVENTS_OBJECT_NAME = "RunEvents";

    enum class Kind { Gate, Droplet, MissileLaunch, Hit, EnemyDefeated, Blossom };
    struct Event {
        Kind kind;
        Vec3 position{0};  // world position where it happened
        std::string text;  // what a pop-up says ("+17", "×2", "+5"); may be empty
    };
    using Listener = std::function<void(const Event&)>;

    void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }
    void Report(const Event& e) const {
        for (const Listener& l : listeners_) l(e);
    }
    // Reports to the scene's RunEvents, if it has one.
    static void Report(const Scene& scene, Kind kind, Vec3 position, std::string text = {});

private:
    std::vector<Listener> listeners_;
};

}  // namespace rw
