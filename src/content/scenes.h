#pragma once
namespace rw {
class Runtime;
}

namespace rw::content {

inline constexpr const char* MAIN_SCENE = "MainScene";

// Registers every scene of the game and the per-scene systems with the runtime.
void RegisterScenes(Runtime& runtime);

}  // namespace rw::content
