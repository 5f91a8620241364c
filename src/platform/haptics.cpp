/*
 * Records an accepted pulse's name before driving the device, so the list fills without one too.
 */
#include "platform/haptics.h"

#include <algorithm>

namespace rw {

void Haptics::Play(const std::string& name, int milliseconds, float strength) {
    if (!enabled || milliseconds <= 0) return;
    played_.push_back(name);
    if (device_) device_->Vibrate(milliseconds, std::clamp(strength, 0.0f, 1.0f));
}

}  // namespace rw
