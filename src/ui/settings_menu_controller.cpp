/*
 * Keeps two saved switches, left-handed controls and vibration, and shows for each just the button
 * that flips it. A click stores 1 or 0 and then rebuilds the layout from the stored values, so the
 * buttons cannot drift from the preferences. TutorialCanvasController reads the same left-handed
 * key when it is enabled, so a change reaches the hints at their next enable.
 */
#include "ui/settings_menu_controller.h"

#include "game/game_controller.h"
#include "game/saved_progress.h"
#include "platform/haptics.h"
#include "platform/runtime.h"
#include "platform/ui/widgets.h"

namespace rw {

void SettingsMenuController::OnEnable() {
    if (!gameController)
        if (GameObject* o = scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME))
            gameController = o->GetComponent<GameController>();
    SetupSettingsMenuLayout();
}

void SettingsMenuController::SetupSettingsMenuLayout() {
    // Handedness that was never saved counts as off, while vibration that was never saved counts
    // as on.
    const bool on = runtime().prefs().GetInt(GameController::LEFT_HANDED_PREF_KEY, 0) != 0;
    if (LeftHandedOff) LeftHandedOff->gameObject().SetActive(on);
    if (LeftHandedOn) LeftHandedOn->gameObject().SetActive(!on);
    const bool buzz = VibrationSaved(runtime().prefs());
    if (VibrationOff) VibrationOff->gameObject().SetActive(buzz);
    if (VibrationOn) VibrationOn->gameObject().SetActive(!buzz);
}

bool SettingsMenuController::VibrationSaved(const PreferencesStore& prefs) {
    return prefs.GetInt(game::VIBRATION_PREF_KEY, 1) != 0;
}

void SettingsMenuController::ApplyVibration(Runtime& rt) { rt.Service<Haptics>().enabled = VibrationSaved(rt.prefs()); }

void SettingsMenuController::OnVibrationButtonClicked(bool on) {
    runtime().prefs().SetInt(game::VIBRATION_PREF_KEY, on ? 1 : 0);
    // Must come before Play, or the confirming buzz would meet haptics that are still disabled.
    ApplyVibration(runtime());
    // A short buzz says it is on.
    if (on) runtime().Service<Haptics>().Play("switch", 40, 0.6f);
    SetupSettingsMenuLayout();
}

void SettingsMenuController::OnLeftHandedButtonClicked(bool on) {
    runtime().prefs().SetInt(GameController::LEFT_HANDED_PREF_KEY, on ? 1 : 0);
    SetupSettingsMenuLayout();
}

void TutorialCanvasController::OnEnable() {
    const bool left = runtime().prefs().GetInt(GameController::LEFT_HANDED_PREF_KEY, 0) != 0;
    // One pair shows at a time: with left saved as 1, both left-handed hints are on and the other
    // two off.
    for (auto& [hint, show] : {std::pair{&move, !left}, std::pair{&charge, !left}, std::pair{&moveLeftHanded, left},
                               std::pair{&chargeLeftHanded, left}})
        if (*hint) (*hint)->SetActive(show);
}

}  // namespace rw
