#pragma once
// The developer interface drawn with Dear ImGui over the screen: each area is a
// borderless, see-through window at its place; buttons fill the area's width.
// Text uses DejaVu Sans when it is there, ImGui's own font otherwise.
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/devui.h"
#include "platform/made.h"

struct ImGuiContext;

namespace rw {

class ImGuiOverlay final : public DevUiDrawer {
public:
    // Needs the window's GL ES 3.0 context current.
    static Made<ImGuiOverlay> Create(SDL_Window* window, SDL_GLContext context);
    ~ImGuiOverlay() override;
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    // Every SDL event, so that ImGui sees the mouse, keys and the window.
    void ProcessEvent(const SDL_Event& event);
    // Draws what the last pass built into the bound framebuffer.
    void Draw();
    int drawCalls() const { return drawCalls_; }

    void BeginPass(int screenWidth, int screenHeight) override;
    void BeginArea(const Rect& area, int index) override;
    bool Button(const std::string& label, float fontSize, Color color) override;
    void Label(const std::string& text, float fontSize, Color color) override;
    void EndArea() override;
    void EndPass() override;

private:
    ImGuiOverlay() = default;
    void Style(float fontSize, Color color);
    void Unstyle();

    ImGuiContext* context_ = nullptr;
    bool sdlReady_ = false, glReady_ = false;
    bool inFrame_ = false, inArea_ = false, built_ = false;
    int pushedColors_ = 0;
    float baseFontSize_ = 13;
    int drawCalls_ = 0;
};

}  // namespace rw
