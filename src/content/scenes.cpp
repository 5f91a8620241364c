#include "content/scenes.h"

#include "platform/runtime.h"

namespace rw::content {

void RegisterScenes(Runtime& runtime) {
    // The game's one scene; its objects are added as the game's parts land.
    runtime.RegisterScene(MAIN_SCENE, [](Scene& scene) { scene.CreateObject("Main Camera"); });
}

}  // namespace rw::content
