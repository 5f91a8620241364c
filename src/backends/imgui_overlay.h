#pragma once
// The developer interface drawn with Dear ImGui over the screen: each area is a
// borderless, see-through window at its place; buttons fill the area's width.
// Text uses DejaVu Sans when it is there, ImGui's own font otherwise. ImGui starts
// with the first pass that shows something: most sessions never show the overlay,
// and its font atlas and GL program cost a start several milliseconds.
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/devui.h"

struct ImGuiContext;

namespace rw {

class ImGuiOverlay final : public DevUiDrawer {
public:
    // Each pass that shows something needs the window's GL ES 3.0 context current.
    static std::unique_ptr<ImGuiOverlay> Create(SDL_Window* window, SDL_GLContext context);
    ~ImGuiOverlay() override;
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    // Every SDL event, so that ImGui sees the mouse, keys and the window.
    void ProcessEvent(const SDL_Event& event);
    // Draws what the last pass built into the bound framebuffer.
    void Draw();
    int drawCalls() const { return drawCalls_; }
    // Whether ImGui runs: from the first pass that showed something, unless it failed.
    bool started() const { return context_ && !failed_; }

    void BeginPass(int screenWidth, int screenHeight) override;
    void BeginArea(const Rect& area, int index) override;
    bool Button(const std::string& label, float fontSize, Color color) override;
    void Label(const std::string& text, float fontSize, Color color) override;
    void EndArea() override;
    void EndPass() override;

private:
    ImGuiOverlay(SDL_Window* window, SDL_GLContext gl) : window_(window), gl_(gl) {}
    // Starts ImGui if it has not started, then its frame for this pass; false when
    // ImGui cannot start (said once, and the overlay draws nothing from then on).
    bool InFrame();
    bool Start(std::string& error);
    void Style(float fontSize, Color color);
    void Unstyle();

    SDL_Window* window_;
    SDL_GLContext gl_;
    ImGuiContext* context_ = nullptr;
    bool failed_ = false, inPass_ = false;
    bool sdlReady_ = false, glReady_ = false;
    bool inFrame_ = false, inArea_ = false, built_ = false;
    int pushedColors_ = 0;
    float baseFontSize_ = 13;
    int drawCalls_ = 0;
};

}  // namespace rw
