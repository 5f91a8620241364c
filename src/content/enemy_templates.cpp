#include "content/enemy_templates.h"

namespace rw::content {

// Levels are built without enemies until the enemy kinds arrive.
void BuildEnemies(Scene&, GameObject&, Spline&, const LevelData&) {}

}  // namespace rw::content
