/*
 * Declares a component whose state is a browsing index and a small hold-to-repeat machine: idle,
 * delaying, or repeating in one direction. Pointer-down may start the delay, Tick carries it into
 * the repeat, and pointer-up returns to idle.
 */
#pragma once
// The level menu: steps through the unlocked levels (holding an arrow repeats) and
// makes the shown one current.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class Button;
class GameController;
class Image;
class MainMenuController;
class Text;

class LevelMenuController : public Component {
public:
    static constexpr const char* LEVEL_PREFIX = "Level ";
    static constexpr float DELAY_BEFORE_PRESSING = 0.5f;
    static constexpr float CHANGE_LEVEL_WHILE_PRESSING_BUTTON_INTERVAL = 0.1f;

    Ref<GameController> gameController;
    Ref<Text> levelNumberText;
    Ref<Button> rightArrowButton;
    Ref<Button> leftArrowButton;
    Ref<Image> levelHighlight;
    Ref<Image> questPanel;
    Ref<Button> chooseButton;
    // Zero-based, and not saved until the choose button is clicked.
    int levelIndex = 0;
    int maxLevelIndex = 0;
    Ref<MainMenuController> mainMenuController;

    void SetupLevelMenuLayout();
    void OnNextPointerDown();
    void OnNextPointerUp();
    void OnPreviousPointerDown();
    void OnPreviousPointerUp();
    void SelectNextLevel();
    void OnChooseButtonClicked();

    void OnEnable() override;
    void Tick() override;

private:
    std::string GetCurrentLevelName() const;
    void SelectPreviousLevel();
    void PlayButtonSound();

    // While this is set, Tick counts delayTimer and leaves both repeat flags alone.
    bool isDelayingBeforePressing = false;
    float changeLevelTimer = 0;
    float delayTimer = 0;
    // Direction the repeat takes once the delay runs out; it has no meaning outside the delay.
    bool isTheDelayedButtonNext = false;
    bool isPressingNextButton = false;
    bool isPressingPreviousButton = false;
    Ref<AudioPlayer> audioPlayer;
};

}  // namespace rw
