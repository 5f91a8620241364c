#pragma once
#include <nlohmann/json.hpp>

namespace rw {
class Animator;
class GameObject;
class Runtime;
}

namespace rw::content {

// The run's probes for scripted runs: player.water (settable), player.lambda,
// player.state, player.position, player.animator, player.missiles, missiles.list,
// pool.missiles, pool.effects, camera.position, camera.rotation, sun.angles,
// gates.crossed, gates.list, droplets.left.
void RegisterRunProbes(Runtime& runtime);

// A rig as probes show it: {"state": its animator's current state (null without
// one), "scale": its object's local scale}.
nlohmann::json RigJson(const Animator* animator, const GameObject& rig);

}  // namespace rw::content
