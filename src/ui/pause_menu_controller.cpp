#include "ui/pause_menu_controller.h"

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/input/input.h"
#include "platform/runtime.h"

namespace rw {

void PauseMenuController::OnFirstRun() {
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    if (pausePanel) pausePanel->SetActive(false);
}

void PauseMenuController::LateTick() {
    const bool running = gameController && gameController->CurrentGameState == GameState::Active;
    if (runtime().Service<Input>().KeyDown(Key::Back)) {
        if (paused_)
            Resume();
        else if (running)
            Pause();
    }
    const bool offer = running && !paused_;
    if (pauseButton && pauseButton->activeSelf() != offer) pauseButton->SetActive(offer);
}

void PauseMenuController::Pause() {
    if (paused_ || !gameController || gameController->CurrentGameState != GameState::Active) return;
    Time& t = runtime().time();
    timeScaleBefore_ = t.timeScale > 0 ? t.timeScale : 1;
    t.timeScale = 0;
    paused_ = true;
    if (pausePanel) pausePanel->SetActive(true);
    if (pauseButton) pauseButton->SetActive(false);
    if (audioPlayer) audioPlayer->PlayButtonSound();
}

void PauseMenuController::Resume() {
    if (!paused_) return;
    runtime().time().timeScale = timeScaleBefore_;
    paused_ = false;
    if (pausePanel) pausePanel->SetActive(false);
    if (audioPlayer) audioPlayer->PlayButtonSound();
}

void PauseMenuController::Restart() { Leave(true); }
void PauseMenuController::BackToMenu() { Leave(false); }

void PauseMenuController::Leave(bool startAgain) {
    // The time scale belongs to the runtime and outlives the scene.
    if (paused_) runtime().time().timeScale = timeScaleBefore_;
    paused_ = false;
    if (audioPlayer) audioPlayer->PlayButtonSound();
    if (gameController) gameController->RestartLevel(startAgain);
}

}  // namespace rw
