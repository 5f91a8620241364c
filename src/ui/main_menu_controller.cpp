/*
 * Shows the saved level's name and moves the game from the menu into its intro, either from the
 * start button or unasked when a start request is waiting. In the second case OnFirstRun uses up
 * the request and StartOnceBuilt waits a frame before taking the same path as the button.
 */
#include "ui/main_menu_controller.h"

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "game/next_scene.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "ui/level_names.h"

namespace rw {

namespace {
// Gives null when the object or its component is not there, so users of the result test it.
GameController* FindGameController(Scene& s) {
    GameObject* o = s.Find(GameController::GAME_CONTROLLER_OBJECT_NAME);
    return o ? o->GetComponent<GameController>() : nullptr;
}
}  // namespace

std::string MainMenuController::GetCurrentLevelName() const {
    return LevelName(GameController::WithinLevels(runtime().prefs().GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0)));
}

void MainMenuController::SetLevelNameAndCost() {
    // Reads the saved level anew on each call, which is how a level chosen in the level menu
    // reaches this text.
    if (levelName) levelName->SetText(GetCurrentLevelName());
}

void MainMenuController::OnBackFromLevelSettingsButtonClicked() { SetLevelNameAndCost(); }

void MainMenuController::OnEnable() {
    if (!gameController) gameController = FindGameController(scene());
    SetLevelNameAndCost();
}

void MainMenuController::OnFirstRun() {
    gameController = FindGameController(scene());
    if (audioPlayer) audioPlayer->SetMusic(true);
    NextSceneRequest& request = runtime().Service<NextSceneRequest>();
    if (request.startRun) {
        // Cleared before the start, so one request starts one run and a later first run stays in
        // the menu.
        request.startRun = false;
        StartRoutine(StartOnceBuilt());
    }
}

// The level and the character are built in this frame's first runs; the character
// takes its start in the next.
Routine MainMenuController::StartOnceBuilt() {
    co_await NextFrame{};
    // The state is tested after the wait, since the start button may have been used meanwhile.
    if (gameController && gameController->CurrentGameState == GameState::Menu) OnStartButtonClicked();
}

void MainMenuController::OnStartButtonClicked() {
    if (gameController) gameController->SetIntroMode();
    if (menuCanvas) menuCanvas->gameObject().SetActive(false);
    if (audioPlayer) {
        audioPlayer->SetMusic(false);
        audioPlayer->PlayButtonSound();
    }
}

}  // namespace rw
