#pragma once
// Short vibrations of the device. The game asks for a named pulse; the device that
// the backend installs plays it (none headless and in tests, where the pulse is only
// recorded). The names of the pulses played are kept, oldest first, for scripts and
// tests, as the sounds are.
//
// A runtime service: runtime.Service<Haptics>().
#include <memory>
#include <string>
#include <vector>

namespace rw {

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    // `strength` from 0 to 1.
    virtual void Vibrate(int milliseconds, float strength) = 0;
};

class Haptics {
public:
    // The settings' switch: off, nothing plays and nothing is recorded.
    bool enabled = true;

    void SetDevice(std::unique_ptr<HapticDevice> device) { device_ = std::move(device); }
    bool hasDevice() const { return device_ != nullptr; }

    void Play(const std::string& name, int milliseconds, float strength);
    const std::vector<std::string>& played() const { return played_; }

private:
    std::unique_ptr<HapticDevice> device_;
    std::vector<std::string> played_;
};

}  // namespace rw
