/*
 * Keeps a browsing index apart from the saved current level: the arrows change levelIndex alone,
 * and only choosing writes it to the preferences. A press steps at once; Tick turns a longer hold
 * into repeated steps, first waiting out a delay and then stepping at an interval, driven by flags
 * the pointer handlers set. Each step is followed by SetupLevelMenuLayout, which renews the name
 * and decides which buttons are offered.
 */
#include "ui/level_menu_controller.h"

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/runtime.h"
#include "platform/ui/widgets.h"
#include "ui/level_names.h"
#include "ui/main_menu_controller.h"

namespace rw {

namespace {
template <class C>
void Show(const Ref<C>& widget, bool on) {
    if (widget) widget->gameObject().SetActive(on);
}
}  // namespace

std::string LevelMenuController::GetCurrentLevelName() const { return LevelName(levelIndex); }

void LevelMenuController::OnEnable() {
    Scene& s = scene();
    if (!gameController)
        if (GameObject* o = s.Find(GameController::GAME_CONTROLLER_OBJECT_NAME)) gameController = o->GetComponent<GameController>();
    if (GameObject* o = s.Find(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME)) audioPlayer = o->GetComponent<AudioPlayer>();
    PreferencesStore& prefs = runtime().prefs();
    // Read again on every enable, so a level browsed to but not chosen is forgotten when the menu
    // reopens.
    levelIndex = GameController::WithinLevels(prefs.GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0));
    maxLevelIndex = GameController::WithinLevels(prefs.GetInt(GameController::MAX_AVAILABLE_LEVEL_PREF_KEY, 0));
    SetupLevelMenuLayout();
}

void LevelMenuController::SetupLevelMenuLayout() {
    Show(questPanel, false);
    // The step methods do not check the range themselves; hiding the arrow at either end is what
    // keeps the index between 0 and maxLevelIndex.
    Show(rightArrowButton, levelIndex < maxLevelIndex);
    Show(leftArrowButton, levelIndex > 0);
    Show(levelHighlight, false);
    if (levelNumberText) levelNumberText->SetText(GetCurrentLevelName());
    // Offered only while the shown level differs from the saved one.
    Show(chooseButton, levelIndex != runtime().prefs().GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0));
}

void LevelMenuController::PlayButtonSound() {
    if (audioPlayer) audioPlayer->PlayButtonSound();
}

void LevelMenuController::OnNextPointerDown() {
    isPressingPreviousButton = false;
    // Arms the repeat only if another step remains after this one. With maxLevelIndex 5, a press
    // at 3 moves to 4 and arms; a press at 4 moves to 5 and does not.
    if (levelIndex < maxLevelIndex - 1) {
        isTheDelayedButtonNext = true;
        isDelayingBeforePressing = true;
        delayTimer = 0;
    }
    PlayButtonSound();
    ++levelIndex;
    SetupLevelMenuLayout();
}

void LevelMenuController::OnPreviousPointerDown() {
    isPressingNextButton = false;
    // The same rule downwards: from 2 the press leads to 1 with one step left, from 1 it leads to
    // 0 and there is nothing to repeat.
    if (levelIndex >= 2) {
        isTheDelayedButtonNext = false;
        isDelayingBeforePressing = true;
        delayTimer = 0;
    }
    PlayButtonSound();
    --levelIndex;
    SetupLevelMenuLayout();
}

void LevelMenuController::OnNextPointerUp() {
    // A release within the delay cancels the repeat, leaving the single step already made on the
    // press.
    isDelayingBeforePressing = false;
    isPressingNextButton = false;
}

void LevelMenuController::OnPreviousPointerUp() {
    isDelayingBeforePressing = false;
    isPressingPreviousButton = false;
}

void LevelMenuController::SelectNextLevel() {
    ++levelIndex;
    SetupLevelMenuLayout();
}

void LevelMenuController::SelectPreviousLevel() {
    --levelIndex;
    SetupLevelMenuLayout();
}

void LevelMenuController::Tick() {
    const float dt = time().deltaTime;
    if (isDelayingBeforePressing) {
        delayTimer += dt;
        if (delayTimer > DELAY_BEFORE_PRESSING) {
            // The interval starts from zero here, so the first repeated step comes a little over
            // 0.6 s after the press: 0.5 s of delay, then 0.1 s.
            changeLevelTimer = 0;
            isDelayingBeforePressing = false;
            (isTheDelayedButtonNext ? isPressingNextButton : isPressingPreviousButton) = true;
        }
    } else if (isPressingNextButton || isPressingPreviousButton) {
        changeLevelTimer += dt;
        if (changeLevelTimer > CHANGE_LEVEL_WHILE_PRESSING_BUTTON_INTERVAL) {
            if (isPressingNextButton) {
                ++levelIndex;
                SetupLevelMenuLayout();
                // Ends the repeat at the last unlocked level without waiting for the release;
                // otherwise the next interval would step past it.
                if (levelIndex == maxLevelIndex) isPressingNextButton = false;
            } else {
                --levelIndex;
                SetupLevelMenuLayout();
                if (levelIndex == 0) isPressingPreviousButton = false;
            }
            // Time beyond the interval is dropped, so a slow frame still makes one step, not
            // several.
            changeLevelTimer = 0;
            PlayButtonSound();
        }
    }
}

void LevelMenuController::OnChooseButtonClicked() {
    // Saved first, because both SetLevelNameAndCost and SetupLevelMenuLayout read this key; the
    // latter then hides the choose button.
    runtime().prefs().SetInt(GameController::CURRENT_LEVEL_PREF_KEY, levelIndex);
    if (gameController) gameController->ResetLevelAndCharacter();
    if (mainMenuController) mainMenuController->SetLevelNameAndCost();
    SetupLevelMenuLayout();
}

}  // namespace rw
