#pragma once
// The screens over a run: the progress bar and the pause button, the pause panel,
// the newcomer's hints, and the feedback layer (pop-ups, the hit's flash, confetti,
// flying coins), with the scene's RunEvents that the game's parts report to.
#include "platform/scene.h"

namespace rw {
class AudioPlayer;
class GameController;
}

namespace rw::content {

// After BuildMenus: the feedback layer flies coins between the result panel and the
// gold badge that those build.
void BuildRunScreens(Scene& scene, GameController& gameController, AudioPlayer* audio);

}  // namespace rw::content
