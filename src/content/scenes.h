#pragma once
namespace rw {
class Runtime;
class Scene;
}

namespace rw::content {

inline constexpr const char* MAIN_SCENE = "MainScene";

// Registers every scene of the game and the per-scene systems with the runtime.
void RegisterScenes(Runtime& runtime);

// Blob shadows land on the first solid, static collider below each caster (a ray
// down through moving bodies); where there is none, on the distant ground.
void ShadowsOnTheGround(Scene& scene);

}  // namespace rw::content
