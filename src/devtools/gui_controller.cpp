/*
 * Draws a panel of shortcuts in immediate mode: OnGui lays out each button and acts on its click
 * in the same call. Tick flips showGUI, which decides whether OnGui draws at all, and switches the
 * log's debug state along with it. The gold and level shortcuts work by writing a preference and
 * then loading the main scene.
 */
#include "devtools/gui_controller.h"

#include <climits>
#include <cmath>
#include <string>

#include "game/saved_progress.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/recording.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"

namespace rw {

void GUIController::OnFirstRun() {
    showGUI = false;
    SetPacing(0, 120);
}

void GUIController::Tick() {
    if (!runtime().Service<Input>().KeyDown(Key::Escape)) return;
    showGUI = !showGUI;
    // The earlier debug state is captured only on opening, before it is forced on, so closing can
    // put it back.
    if (showGUI) debugBeforeOpening = log::DebugOn();
    log::SetDebug(showGUI || debugBeforeOpening);
}

// A scene load while it is open (its own buttons do that) closes it.
void GUIController::OnDisable() {
    // Restores only when open: while closed, debugBeforeOpening may be out of date.
    if (showGUI) log::SetDebug(debugBeforeOpening);
    showGUI = false;
}

void GUIController::OnGui(DevUi& gui) {
    if (!showGUI) return;
    gui.SetFontSize(FONT_SIZE);
    gui.SetColor(Color{1, 0, 0, 1});
    gui.BeginArea(10, 10, 300, 1000);
    if (gui.Button("Reload")) runtime().LoadScene(MAIN_SCENE_NAME);
    if (gui.Button("Skybox")) {
        skyProc = !skyProc;
        SceneLighting& lighting = scene().System<SceneLighting>();
        // skyProc has already flipped, so this picks the new sky, and the refresh has to follow
        // it.
        lighting.skybox = skyProc ? skyboxProc : skyboxStat;
        lighting.RefreshEnvironment();
    }
    if (gui.Button("50kGold")) {
        // Sets the stored amount rather than adding to it, before the load is asked for.
        runtime().prefs().SetInt(game::GOLD_PREF_KEY, GOLD_SHORTCUT);
        runtime().LoadScene(MAIN_SCENE_NAME);
    }
    if (gui.Button("MaxLevel")) {
        runtime().prefs().SetInt(game::MAX_AVAILABLE_LEVEL_PREF_KEY, MAX_LEVEL_INDEX);
        runtime().LoadScene(MAIN_SCENE_NAME);
    }
    // Only while the session is being recorded (a window, or --record).
    if (const SessionRecording& rec = runtime().Service<SessionRecording>(); rec.save) {
        if (gui.Button("Save replay")) {
            std::string error;
            const std::string file = rec.save(error);
            // An empty file name means the save failed, with the reason in error. The note is a
            // member so that later frames still show it.
            replayNote = file.empty() ? "Replay not saved: " + error : "Replay saved: " + file;
        }
        if (!replayNote.empty()) gui.Label(replayNote);
    }
    gui.Label(FramerateText(time().deltaTime));
    gui.EndArea();
}

std::string GUIController::FramerateText(float deltaTime) {
    // The quotient is a float and truncated: the float nearest 1/60 s gives 59.
    const float rate = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    // The bound keeps the cast in range; an infinite rate, from a tiny delta, shows as INT_MAX. A
    // delta of 0.03 gives 33.
    const long long whole = std::isfinite(rate) && rate < static_cast<float>(INT_MAX) ? static_cast<long long>(rate) : INT_MAX;
    return "Framerate: " + std::to_string(whole);
}

void GUIController::SetPacing(int vSyncCount, int targetFrameRate) {
    FramePacing& p = runtime().pacing();
    p.vSyncCount = vSyncCount;
    p.targetFrameRate = targetFrameRate;
}

void GUIController::SetVsync0_Default() { SetPacing(0, -1); }
void GUIController::SetVsync0_60FPS() { SetPacing(0, 60); }
void GUIController::SetVsync0_120FPS() { SetPacing(0, 120); }
void GUIController::SetVsync1() { SetPacing(1, -1); }
void GUIController::SetVsync2() { SetPacing(2, -1); }

}  // namespace rw
