#pragma once
// The shop panel of the main menu and its 3D stage: the turning podium with the
// water packet and the nine flowers, and the shop's copy of the farm, both drawn by
// the shop's own camera into the middle of the screen.
#include "platform/scene.h"

namespace rw {
class AudioPlayer;
class GameController;
}

namespace rw::content {

// Builds the panel (hidden) under `canvas` and the stage (hidden while the panel is).
void BuildShopPanel(Scene& scene, GameObject& canvas, GameController& gameController, AudioPlayer* audio);

}  // namespace rw::content
