#pragma once
// Plays a range of levels from the main menu to the claimed reward, one after the
// other, through the real input path: taps on the menu buttons, the run bot's
// finger on the run, the beam held on the farm. Writes one JSON line per level.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/run_bot.h"

namespace rw {
class GameController;
class Runtime;
}  // namespace rw

namespace rw::app {

struct AutoplayResult {
    int level = 0;
    bool won = false;
    int water = 0;  // whole water at the end of the path, or where the run was lost
    int gold = 0;   // the level's reward: flowers and the win together
    double seconds = 0;  // game time from the start button to the claim
    int missiles = 0;    // cast on the run
    std::string lostTo;  // the enemy that ended a lost run, as "kind level"
};

class Autoplay {
public:
    Autoplay(Runtime& runtime, int firstLevel, int lastLevel, bool randomGates, std::uint64_t seed, std::ostream& out);

    // Queues this frame's input; false once the last level has been claimed.
    bool BeforeFrame();

    int played() const { return played_; }
    int won() const { return won_; }
    RunBot& bot() { return bot_; }
    // Resident kilobytes as each level's menu came up.
    const std::vector<long>& residentAtLevels() const { return resident_; }

    static std::string ResultLine(const AutoplayResult& r);

private:
    enum class Step { Load, Menu, Run, Watering, End, Done };

    GameController* Controller() const;
    // Presses this frame and lets go the next; false while a tap is under way.
    void Tap(Vec2 at);
    bool TapBusy();
    void Water(GameController& gc);
    void Finish(GameController& gc);

    Runtime& rt_;
    RunBot bot_;
    std::ostream& out_;
    int level_, last_;
    Step step_ = Step::Load;
    int wait_ = 0;  // frames to let pass before the next step
    bool tapping_ = false;
    Vec2 tapAt_{0};
    bool beamHeld_ = false;
    Vec2 beamAt_{0};
    double startedAt_ = 0, endedAt_ = 0;
    int castsBefore_ = 0;
    AutoplayResult result_;
    int played_ = 0, won_ = 0;
    std::vector<long> resident_;
};

}  // namespace rw::app
