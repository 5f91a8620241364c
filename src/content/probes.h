#pragma once
namespace rw {
class Runtime;
}

namespace rw::content {

// The game flow's probes for scripted runs: phase, level, gold, prefs.KEY,
// ui.NAME.text / .visible, fps.target, timeScale, music.volume, sounds.played,
// haptics.played, progress; and
// those of the run and of the enemies.
void RegisterGameProbes(Runtime& runtime);

}  // namespace rw::content
