#pragma once
// Pausing a run: the pause button in a top corner or the phone's back button open
// the pause panel and stop the game (time scale 0) while it shows. Resume goes on
// where the run was; Restart starts the same level afresh; Menu goes back to the
// main menu. Only a run in progress pauses (not the menus, the farm or the end).
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class GameController;

class PauseMenuController : public Component {
public:
    Ref<GameObject> pausePanel;   // hidden until the game is paused
    // Shown while a run can be paused; a tap on it (press and release over it) pauses.
    // A picture watched here, not a Button, so that a run has no live button.
    Ref<GameObject> pauseButton;
    Ref<AudioPlayer> audioPlayer;

    // Bound to the buttons on the scene; the back button calls Pause and Resume.
    void Pause();
    void Resume();
    void Restart();
    void BackToMenu();

    bool paused() const { return paused_; }

    void OnFirstRun() override;
    void LateTick() override;

private:
    void Leave(bool startAgain);
    void WatchPauseButton();

    Ref<GameController> gameController;
    float timeScaleBefore_ = 1;
    bool paused_ = false;
    bool pressedOnButton_ = false;
};

}  // namespace rw
