#include "backends/window_backend.h"

#include <cstring>
#include <thread>

#include <stb/stb_image_write.h>

#include "backends/imgui_overlay.h"
#include "backends/shaders.h"
#include "platform/devui.h"
#include "platform/log.h"

namespace rw {


Made<WindowBackend> WindowBackend::Create(const WindowSettings& s) {
    if (s.width < 1 || s.height < 1 || s.width > 16384 || s.height > 16384) {
        return Made<WindowBackend>::Failed("window size " + std::to_string(s.width) + "x" + std::to_string(s.height) + " is out of range");
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->pacingClock = {NowSeconds, [](double seconds) { SDL_Delay(static_cast<Uint32>(seconds * 1000)); },
                      [] { std::this_thread::yield(); }};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Made<WindowBackend>::Failed(std::string("cannot start video (no display? try SDL_VIDEODRIVER=offscreen): ") + SDL_GetError());
    }
    b->videoStarted_ = true;
    b->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    b->offscreen_ = b->driver_ == "offscreen";

    // GL ES 3.0 everywhere, so that desktops run the shaders phones run.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The frame target has its own depth; on a desktop the window asks for one too, so
    // that a software rasteriser can draw the frame straight into it (DrawIntoWindow).
#ifdef __EMSCRIPTEN__
    const bool windowDepth = false;
#else
    const bool windowDepth = true;
#endif
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, windowDepth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, windowDepth ? 8 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (s.resizable ? SDL_WINDOW_RESIZABLE : 0);
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas in CSS pixels; it draws in the device's pixels.
    flags |= SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
#endif
    b->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!b->window_ && windowDepth) {
        // A display with no such configuration still gets a window, drawn as before.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        b->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    }
    if (!b->window_) {
        return Made<WindowBackend>::Failed(std::string("cannot open a window: ") + SDL_GetError());
    }
    b->context_ = SDL_GL_CreateContext(b->window_);
    if (!b->context_) {
        return Made<WindowBackend>::Failed(std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(b->window_, b->context_);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version && std::strncmp(version, "OpenGL ES ", 10) == 0) major = std::atoi(version + 10);
    if (major < 3) {
        return Made<WindowBackend>::Failed(std::string("OpenGL ES 3.0 is needed; the context is ") + (version ? version : "unknown"));
    }
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = gpu ? gpu : "";
    const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                          name.find("SwiftShader") != std::string::npos;
    b->softwareWindow_ = software && !b->offscreen_;
    gl::UseProgramCache(s.programCache);
    const int samples = s.msaaSamples > 0 ? s.msaaSamples : software ? 1 : 4;
    const float scale = s.renderScale > 0 ? s.renderScale : b->softwareWindow_ ? kSoftwareRenderScale : 1.0f;
    Made<GlRenderer> renderer = GlRenderer::Create(samples, scale);
    if (!renderer) return Made<WindowBackend>::Failed("renderer: " + renderer.error);
    b->renderer_ = std::move(renderer.object);
#ifndef __EMSCRIPTEN__
    // Its swap comes only before the next frame is drawn (see Render).
    b->renderer_->DrawIntoWindow(b->softwareWindow_);
#endif
    Made<UiPainter> ui = UiPainter::Create(*b->renderer_);
    if (!ui) return Made<WindowBackend>::Failed("UI: " + ui.error);
    b->ui_ = std::move(ui.object);
    b->devOverlay_ = ImGuiOverlay::Create(b->window_, b->context_);
    WindowBackend* self = b.get();
    b->renderer_->AddOverlay([self](int, int) { self->DrawDevOverlay(); }, kDevOverlayOrder);
    return {std::move(b), {}};
}

WindowBackend::~WindowBackend() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        devOverlay_.reset();
        ui_.reset();
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

void WindowBackend::PollEvents(Runtime& runtime) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (devOverlay_) devOverlay_->ProcessEvent(e);
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                runtime.Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (!backgrounded_) runtime.Pause(true);
                backgrounded_ = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (backgrounded_) runtime.Pause(false);
                backgrounded_ = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        runtime.Quit();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!minimised_) runtime.Pause(true);
                        minimised_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        if (minimised_) runtime.Pause(false);
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        runtime.Focus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        runtime.Focus(false);
                        break;
                    default:
                        break;  // sizes are read below
                }
                break;
            default:
                if (eventSink) eventSink(e);
                break;
        }
    }
    int w, h;
    DrawableSize(w, h);
    if (w > 0 && h > 0) runtime.screen() = {w, h};
}

void WindowBackend::Render(Runtime& runtime, Scene& scene) {
    if (minimised_) return;
    SDL_GL_MakeCurrent(window_, context_);
    int w, h;
    DrawableSize(w, h);
    if (w <= 0 || h <= 0) return;
    runtime.screen() = {w, h};
#ifndef __EMSCRIPTEN__
    // A software rasteriser's swap waits until the frame is drawn, which would keep the
    // game's thread and the rasteriser's from working at once: it is shown the last
    // frame, drawn while this one was being made, one frame later than a GPU would.
    const bool late = softwareWindow_;
    if (late && renderer_->Present(w, h)) SDL_GL_SwapWindow(window_);
#else
    const bool late = false;
#endif
    frameRuntime_ = &runtime;
    ui_->SetFrame(&runtime);
    renderer_->Render(scene, w, h, runtime.time().interpolation);
    frameRuntime_ = nullptr;
    if (offscreen_ || late) {
        // Nothing to show yet: hand the frame to the driver and let it draw while the
        // next frame is prepared. Screenshots read the frame target.
        glFlush();
        return;
    }
    renderer_->Present(w, h);
    SDL_GL_SwapWindow(window_);
}

void WindowBackend::DrawDevOverlay() {
    Runtime* rt = frameRuntime_;
    if (!rt || !rt->hasScene()) return;
    if (!rt->HasService<DevUi>()) return;
    DevUi* gui = &rt->Service<DevUi>();
    gui->RunPass(rt->scene(), rt->screen(), devOverlay_.get());
    if (devOverlay_) {
        devOverlay_->Draw();
        renderer_->CountDraws(devOverlay_->drawCalls(), 0);
    }
}

void WindowBackend::ApplySwapInterval(int vSyncCount) {
    int wanted = vSyncCount > 0 ? vSyncCount : 0;
    if (wanted == swapInterval_) return;
    swapInterval_ = wanted;
    bool ok = SDL_GL_SetSwapInterval(wanted) == 0;
    if (!ok && wanted > 1) ok = SDL_GL_SetSwapInterval(1) == 0;
    // A pbuffer never waits for a display, whatever the interval says.
    vsyncActive_ = wanted > 0 && ok && !offscreen_;
}

void WindowBackend::Pace(const FramePacing& pacing, double frameStart) {
#ifdef __EMSCRIPTEN__
    // The browser's animation frames pace the page; a wait here would only spin, and
    // a swap interval would move the main loop off them.
    return;
#endif
    if (!pacingOn) {
        ApplySwapInterval(0);
        return;
    }
    ApplySwapInterval(pacing.vSyncCount);
    if (vsyncActive_) return;
    double rate = 0;
    if (pacing.vSyncCount > 0) {
        // Vertical sync asked for but not in effect: keep to the display's rate.
        SDL_DisplayMode mode;
        int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        rate = static_cast<double>(hz) / pacing.vSyncCount;
    } else if (pacing.targetFrameRate > 0) {
        rate = pacing.targetFrameRate;
    }
    WaitForFrameEnd(frameStart, rate, pacingClock);
}

bool WindowBackend::SaveScreenshot(const std::string& path) {
    SDL_GL_MakeCurrent(window_, context_);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    if (!renderer_->ReadLastFrame(rgb, w, h)) {
        log::Error("screenshot " + path + ": no frame has been drawn yet");
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
        log::Error("screenshot " + path + ": the file could not be written");
        return false;
    }
    return true;
}

}  // namespace rw
