/*
 * Freezes and resumes a run through the runtime's time scale, and leaves it for a restart or the
 * menu. LateTick takes the back key first, then the button's visibility, then taps, so a pause by
 * key hides the button before its taps are examined. While paused_ is set, timeScaleBefore_ holds
 * the scale that Resume or Leave must put back.
 */
#include "ui/pause_menu_controller.h"

#include <algorithm>
#include <optional>

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"

namespace rw {

void PauseMenuController::OnFirstRun() {
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    if (pausePanel) pausePanel->SetActive(false);
}

void PauseMenuController::LateTick() {
    const bool running = gameController && gameController->CurrentGameState == GameState::Active;
    if (runtime().Service<Input>().KeyDown(Key::Back)) {
        // One key does both: it resumes when paused, pauses during a run and is ignored otherwise.
        if (paused_)
            Resume();
        else if (running)
            Pause();
    }
    const bool offer = running && !paused_;
    if (pauseButton && pauseButton->activeSelf() != offer) pauseButton->SetActive(offer);
    WatchPauseButton();
}

void PauseMenuController::WatchPauseButton() {
    if (!pauseButton || !pauseButton->activeInHierarchy()) {
        // A press is forgotten once the button is hidden, so a release after it reappears cannot
        // count as a tap.
        pressedOnButton_ = false;
        return;
    }
    const auto& events = runtime().Service<Input>().pointerEvents();
    // Only presses and releases matter: the steering finger's moves cost nothing.
    const bool any = std::any_of(events.begin(), events.end(), [](const PointerEvent& e) {
        return e.kind != PointerEvent::Kind::Move;
    });
    if (!any) return;
    const auto* rect = pauseButton->GetComponent<RectTransform>();
    const std::optional<Rect> at = rect ? rect->PixelRect(runtime().screen()) : std::nullopt;
    // Events are walked in order, so a press and release within one frame still make a tap. A
    // press on the button released elsewhere does not, nor does a press elsewhere that slides onto
    // it.
    for (const PointerEvent& e : events) {
        const bool inside = at && at->Contains(e.position);
        if (e.kind == PointerEvent::Kind::Down) pressedOnButton_ = inside;
        if (e.kind != PointerEvent::Kind::Up) continue;
        const bool tapped = pressedOnButton_ && inside;
        pressedOnButton_ = false;
        if (tapped) {
            Pause();
            // The pause has just hidden the button, so the remaining events no longer concern it.
            break;
        }
    }
    // Held down, it shrinks a little, as the game's buttons do.
    const float s = pressedOnButton_ ? 0.95f : 1.0f;
    pauseButton->SetLocalScale(Vec3(s, s, 1));
}

void PauseMenuController::Pause() {
    // Refusing a second pause also protects timeScaleBefore_, which would otherwise be overwritten
    // while the scale is 0.
    if (paused_ || !gameController || gameController->CurrentGameState != GameState::Active) return;
    Time& t = runtime().time();
    // A scale of 0.5 is kept and comes back on Resume; a scale already at 0 is stored as 1, or
    // Resume would leave the game frozen.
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
    // Comes last, after the time scale is back, so the restart does not begin frozen.
    if (gameController) gameController->RestartLevel(startAgain);
}

}  // namespace rw
