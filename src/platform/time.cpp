/*
 * Reads the steady clock and holds a frame back until its time is up.
 */
#include "platform/time.h"

#include <chrono>

namespace rw {

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WaitForFrameEnd(double frameStart, double rate, const PacingClock& clock) {
    if (rate <= 0) return;
    const double until = frameStart + 1.0 / rate;
    for (double left = until - clock.now(); left > 0; left = until - clock.now()) {
        // Stops 1 ms short because sleeps overshoot: with 10 ms left it asks for 9.
        if (left > 0.002)
            clock.sleep(left - 0.001);
        else
            clock.yield();
    }
}

}  // namespace rw
