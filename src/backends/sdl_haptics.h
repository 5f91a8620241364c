#pragma once
// Vibration for the game's haptics: SDL's haptic API on the first device that can
// rumble (a phone's vibrator, a game pad), and in the browser navigator.vibrate.
#include <memory>

#include "platform/haptics.h"

namespace rw {

// Null when the system has no device that vibrates; the game then only records
// its pulses, as it does headless.
std::unique_ptr<HapticDevice> OpenSdlHaptics();

}  // namespace rw
