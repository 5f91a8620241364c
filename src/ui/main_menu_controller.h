#pragma once
// The main menu: names the next level and starts the run.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class Canvas;
class GameController;
class Text;

class MainMenuController : public Component {
public:
    Ref<GameController> gameController;
    Ref<Canvas> menuCanvas;
    Ref<AudioPlayer> audioPlayer;
    Ref<Text> levelName;

    void SetLevelNameAndCost();
    void OnBackFromLevelSettingsButtonClicked();
    void OnStartButtonClicked();

    void OnEnable() override;
    void OnFirstRun() override;

private:
    std::string GetCurrentLevelName() const;
    Routine StartOnceBuilt();
};

}  // namespace rw
