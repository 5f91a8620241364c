#pragma once
// The windowed presentation backend: an SDL2 window with an OpenGL ES 3.0 context
// (on every platform), the GL renderer with the UI over and in the 3D scene, the
// developer overlay (Dear ImGui), window events and frame pacing.
//
// With SDL_VIDEODRIVER=offscreen SDL draws into an EGL pbuffer without a display,
// which is how screenshots are taken on machines that have none.
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "backends/gl_renderer.h"
#include "backends/ui_painter.h"
#include "platform/runtime.h"

namespace rw {

class ImGuiOverlay;

struct WindowSettings {
    int width = 540;   // portrait phone screen
    int height = 1170;
    std::string title = "Rainwand";
    bool resizable = true;
    // Anti-aliasing samples of the frame target; 1 = off. 0 picks: 4 on a GPU, 1 on
    // a software rasteriser, where multisampling costs about three times the frame.
    int msaaSamples = 0;
    // Of the 3D scene to the screen (the UI is always drawn at full resolution); 0
    // picks: kSoftwareRenderScale in a window on a software rasteriser, else 1.
    float renderScale = 0;
    // Where the linked programs are kept between runs (see gl::UseProgramCache); none
    // when empty.
    std::filesystem::path programCache;
};

class WindowBackend : public Backend {
public:
    static constexpr int kDevOverlayOrder = 100;  // over the screen UI
    // A software rasteriser's time goes into shading pixels. In a window, where the
    // frame is drawn straight into the window's buffer, a scene drawn at this scale
    // and stretched takes about a quarter off a phone-sized frame; offscreen the
    // stretch costs more than the smaller scene saves.
    static constexpr float kSoftwareRenderScale = 0.75f;

    // The window, its context and renderer; null with `error` set to one line when
    // there is no display, no usable video driver or no GL ES 3.0.
    static Made<WindowBackend> Create(const WindowSettings& settings);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Close: quit. Minimise and restore (or the app going to the background and
    // back): pause and resume. Focus lost and gained. The runtime's screen is set to
    // the drawable size in pixels each frame, so resizes reach it. Every other event
    // goes to `eventSink`; the developer overlay sees every event.
    void PollEvents(Runtime& runtime) override;
    // The 3D scene, the world-space UI in it, the screen UI over it, then the
    // developer interface pass of the runtime's DevUi (when it has one) drawn on top.
    // On a software rasteriser a window is shown each frame as the next one begins.
    void Render(Runtime& runtime, Scene& scene) override;
    // With vertical sync the swap waits; otherwise this sleeps until the target
    // frame rate's period has passed since `frameStartSeconds` (on pacingClock). Vsync
    // asked for where it cannot work (the offscreen driver) paces to the display's
    // refresh rate instead, 60 Hz when unknown.
    void Pace(const FramePacing& pacing, double frameStartSeconds) override;

    // Writes the last drawn frame as a PNG; false (and one log line) on failure.
    bool SaveScreenshot(const std::string& path);

    std::function<void(const SDL_Event&)> eventSink;
    // False: Pace never waits (screenshots and benchmarks run as fast as they can).
    bool pacingOn = true;
    // What Pace waits on: the steady clock, SDL's sleep and a thread yield.
    PacingClock pacingClock;

    GlRenderer& renderer() { return *renderer_; }
    UiPainter& ui() { return *ui_; }
    // Null when ImGui could not start (one warning was logged); the pass still runs.
    ImGuiOverlay* devOverlay() { return devOverlay_.get(); }
    SDL_Window* window() const { return window_; }
    const std::string& videoDriver() const { return driver_; }
    // Whether swaps wait for the display (never on the offscreen driver).
    bool vsyncActive() const { return vsyncActive_; }
    void DrawableSize(int& w, int& h) const;

private:
    WindowBackend() = default;
    void ApplySwapInterval(int vSyncCount);
    void DrawDevOverlay();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiPainter> ui_;
    std::unique_ptr<ImGuiOverlay> devOverlay_;
    Runtime* frameRuntime_ = nullptr;  // the runtime being drawn, during Render
    std::string driver_;
    bool videoStarted_ = false;
    bool offscreen_ = false;  // SDL's offscreen driver: no display to present to
    bool softwareWindow_ = false;  // a software rasteriser draws the frames of a window
    bool minimised_ = false;
    bool backgrounded_ = false;
    int swapInterval_ = -1;  // as last applied; -1 = not yet
    bool vsyncActive_ = false;
};

}  // namespace rw
