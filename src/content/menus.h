#pragma once
// The screens of the main scene: the main menu with its level, shop and settings
// panels, the tutorial overlay, and the end-of-level result screen.
#include "platform/scene.h"

namespace rw {
class AudioPlayer;
class GameController;
}

namespace rw::content {

struct MenuRefs {
    GameController* gameController = nullptr;
    AudioPlayer* audioPlayer = nullptr;
};

// Builds every screen and binds its widgets to the game's handlers.
void BuildMenus(Scene& scene, const MenuRefs& refs);

}  // namespace rw::content
