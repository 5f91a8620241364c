#pragma once
// The developer overlay: hidden at start, toggled with Escape. Reload, a switch
// between two skies, 50000 gold, every level unlocked, the frame rate and, while
// the session is recorded, "Save replay". It also
// sets the game's frame pacing when it first runs, and offers five pacing choices
// for binding to buttons.
#include <string>

#include "platform/devui.h"
#include "platform/render/material.h"

namespace rw {

class GUIController : public DevGuiComponent {
public:
    static constexpr const char* MAIN_SCENE_NAME = "MainScene";
    static constexpr int GOLD_SHORTCUT = 50000;
    static constexpr int MAX_LEVEL_INDEX = 59;
    static constexpr float FONT_SIZE = 30;

    bool showGUI = false;
    bool skyProc = true;      // true: skyboxProc is in use, false: skyboxStat
    MaterialRef skyboxProc;
    MaterialRef skyboxStat;
    std::string replayNote;  // where "Save replay" last wrote, or why it could not

    void OnFirstRun() override;
    void Tick() override;
    void OnDisable() override;
    void OnGui(DevUi& gui) override;

    // Vertical sync count first, then the target frame rate (-1: the platform's default).
    void SetVsync0_Default();
    void SetVsync0_60FPS();
    void SetVsync0_120FPS();
    void SetVsync1();
    void SetVsync2();

    // "Framerate: " and 1 / delta time truncated toward zero; 0 for a stopped clock.
    static std::string FramerateText(float deltaTime);

private:
    void SetPacing(int vSyncCount, int targetFrameRate);

    bool debugBeforeOpening = false;  // the log's debug lines are on while the overlay is open
};

}  // namespace rw
