/*
 * Shows the progress bar in the intro and the active run, and stretches its fill by the run's
 * progress. The level numbers are written once per showing rather than each frame: a shownLevel_
 * of -1 marks them as stale.
 */
#include "ui/run_hud_controller.h"

#include <string>

#include "game/game_controller.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw {

std::string RunHudController::LevelLabel(int index) { return std::to_string(index + 1); }

std::string RunHudController::NextLevelLabel(int index) {
    // Index 2 gives "4"; the last index has no next level and gets the symbol.
    return index + 1 >= GameController::NUMBER_OF_LEVELS ? std::string("\xE2\x98\x85") : std::to_string(index + 2);
}

void RunHudController::OnFirstRun() {
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
}

void RunHudController::LateTick() {
    // No controller counts as the menu, so past the early return gameController is set and the
    // fill needs no test for it.
    const GameState phase = gameController ? gameController->CurrentGameState : GameState::Menu;
    const bool shown = phase == GameState::Intro || phase == GameState::Active;
    if (bar && bar->activeSelf() != shown) {
        bar->SetActive(shown);
        shownLevel_ = -1;  // the level may have been chosen again in the menus
    }
    if (!shown) return;
    if (shownLevel_ < 0) {
        const int level = GameController::WithinLevels(runtime().prefs().GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0));
        if (levelText) levelText->SetText(LevelLabel(level));
        if (nextLevelText) nextLevelText->SetText(NextLevelLabel(level));
        shownLevel_ = level;
    }
    // With a minimum of 40 and a full width of 600, progress 0.5 gives 40 + 560 * 0.5 = 320.
    if (fill) fill->sizeDelta.x = fillMinWidth + (fillWidth - fillMinWidth) * gameController->RunProgress();
}

}  // namespace rw
