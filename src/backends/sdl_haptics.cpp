/*
 * Finds a device that can vibrate and hands it out as a HapticDevice that owns it. In the browser
 * the object is made without any probing.
 */
#include "backends/sdl_haptics.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rw {

namespace {

#ifdef __EMSCRIPTEN__
// Browsers without the Vibration API (and desktop ones) ignore it.
class BrowserVibration : public HapticDevice {
public:
    void Vibrate(int milliseconds, float) override {
        // The strength is dropped, as navigator.vibrate takes only durations.
        EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, milliseconds);
    }
};
#endif

// Takes over an opened device, already set up for rumble, and one use of SDL's haptic subsystem;
// the destructor gives both back, the device first.
class SdlRumble : public HapticDevice {
public:
    explicit SdlRumble(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~SdlRumble() override {
        SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    void Vibrate(int milliseconds, float strength) override {
        SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(milliseconds));
    }

private:
    SDL_Haptic* haptic_;
};

}  // namespace

std::unique_ptr<HapticDevice> OpenSdlHaptics() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<BrowserVibration>();
#else
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL plays a rumble only after RumbleInit has succeeded, so a device failing either test
        // is closed and the next one tried.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) return std::make_unique<SdlRumble>(h);
        SDL_HapticClose(h);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
#endif
}

}  // namespace rw
