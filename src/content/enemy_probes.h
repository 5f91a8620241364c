#pragma once
namespace rw {
class Runtime;
}

namespace rw::content {

// The enemies' probes for scripted runs: enemies.alive, enemies.dead, enemies.list.
void RegisterEnemyProbes(Runtime& runtime);

}  // namespace rw::content
