#pragma once
// Settings: the left-handed touch layout (the volume sliders belong to the audio player).
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class Button;
class GameController;

class SettingsMenuController : public Component {
public:
    Ref<GameController> gameController;
    Ref<Button> LeftHandedOn;
    Ref<Button> LeftHandedOff;

    void OnLeftHandedButtonClicked(bool on);
    void OnEnable() override;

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
