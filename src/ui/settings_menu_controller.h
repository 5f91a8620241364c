#pragma once
// Settings: the left-handed touch layout (the volume sliders belong to the audio player).
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class Button;
class GameController;
class PreferencesStore;
class Runtime;

class SettingsMenuController : public Component {
public:
    Ref<GameController> gameController;
    Ref<Button> LeftHandedOn;
    Ref<Button> LeftHandedOff;
    Ref<Button> VibrationOn;   // shown while vibration is off
    Ref<Button> VibrationOff;  // shown while it is on

    void OnLeftHandedButtonClicked(bool on);
    void OnVibrationButtonClicked(bool on);
    void OnEnable() override;

    // The saved switch (on unless saved as 0), and the haptics set to follow it.
    static bool VibrationSaved(const PreferencesStore& prefs);
    static void ApplyVibration(Runtime& runtime);

private:
    void SetupSettingsMenuLayout();
};

// The first level's touch hints, in the variant of the stored handedness.
class TutorialCanvasController : public Component {
public:
    Ref<GameObject> move;
    Ref<GameObject> charge;
    Ref<GameObject> moveLeftHanded;
    Ref<GameObject> chargeLeftHanded;

    void OnEnable() override;
};

}  // namespace rw
