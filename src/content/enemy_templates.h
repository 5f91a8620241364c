#pragma once
// The enemies of a level: built from its level file under the level's root, along
// its path.
#include "level/level_data.h"

namespace rw {
class GameObject;
class Runtime;
class Scene;
class Spline;
}  // namespace rw

namespace rw::content {

// The enemies' meshes and materials, made once per run (InstallContentServices).
void InstallEnemyModels(Runtime& runtime);
// Adds the enemies that `level` lists under `levelRoot`, placed along `spline`.
void BuildEnemies(Scene& scene, GameObject& levelRoot, Spline& spline, const LevelData& level);

}  // namespace rw::content
