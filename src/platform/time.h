#pragma once
#include <functional>

namespace rw {

// Seconds on the steady clock, for real frame times, pacing and wall times.
double NowSeconds();

// Frame time as components read it. Inside physics-step callbacks deltaTime is the
// fixed step, so rates multiplied by it work in either place.
struct Time {
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxDelta = 1.0f / 3.0f;

    float deltaTime = 0;          // scaled, clamped
    float unscaledDeltaTime = 0;  // real, clamped
    float timeScale = 1;
    float fixedDeltaTime = kFixedStep;
    double time = 0;              // scaled seconds since start-up
    double unscaledTime = 0;
    double sinceStartup = 0;      // real seconds since the runtime started
    long long frameCount = 0;
    bool inFixedStep = false;
    float interpolation = 0;      // fraction of a fixed step since the last one
};

// Frame pacing: a target rate of -1 or 0 means as fast as possible; a vertical
// sync count above 0 waits for the display and ignores the target.
struct FramePacing {
    int targetFrameRate = -1;
    int vSyncCount = 1;
};

// What waiting out a frame is made of: a clock to read and two ways to let time pass.
// A window uses the steady clock, a sleep and a yield; tests give their own.
struct PacingClock {
    std::function<double()> now;
    std::function<void(double seconds)> sleep;  // about this long; sleeps overshoot
    std::function<void()> yield;
};
// Waits on `clock` until 1/rate seconds have passed since `frameStart`: sleeps most of
// the wait, then yields for the last bit. No wait for a rate of 0 or less.
void WaitForFrameEnd(double frameStart, double rate, const PacingClock& clock);

}  // namespace rw
