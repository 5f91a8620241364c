#pragma once
namespace rw {
class Runtime;
}

namespace rw::content {

// The run's probes for scripted runs: player.water (settable), player.lambda,
// player.state, player.position, player.missiles, pool.missiles, pool.effects,
// camera.position, gates.crossed, droplets.left.
void RegisterRunProbes(Runtime& runtime);

}  // namespace rw::content
