/*
 * Builds the developer interface as an ImGui frame during a pass and submits it to GL afterwards.
 * A pass runs from BeginPass to EndPass, and areas, buttons and labels between them all go through
 * InFrame, which starts ImGui on first need and opens the frame. EndPass closes the open window
 * and renders to draw lists, which Draw then sends to GL. The flags carry this state: inPass_ and
 * inFrame_ say whether widgets may be added, inArea_ whether a window is open, built_ whether Draw
 * has something to show. After a failed start, failed_ turns the drawing calls into no-ops.
 */
#include "backends/imgui_overlay.h"

#include <cfloat>
#include <cstdlib>
#include <filesystem>

#include <imgui.h>
#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

#include "backends/text_atlas.h"
#include "platform/log.h"

namespace rw {

namespace {

constexpr float kFontPixels = 32;  // the atlas size; other sizes scale it

// Brightness and opacity scale separately: opaque white with scale 0.45 and alpha 0.55 becomes
// (0.45, 0.45, 0.45, 0.55).
ImVec4 Vec(Color c, float scale = 1, float alpha = 1) { return ImVec4(c.r * scale, c.g * scale, c.b * scale, c.a * alpha); }

}  // namespace

std::unique_ptr<ImGuiOverlay> ImGuiOverlay::Create(SDL_Window* window, SDL_GLContext gl) {
    return std::unique_ptr<ImGuiOverlay>(new ImGuiOverlay(window, gl));
}

bool ImGuiOverlay::Start(std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the overlay is worth keeping between runs
    io.LogFilename = nullptr;

    const char* dir = std::getenv("RAINWAND_FONT_DIR");
    // An unset variable and an empty one both fall back to the default folder.
    const std::string font = std::string(dir && *dir ? dir : Fonts::kDefaultFolder) + "/" + Fonts::kRegular;
    std::error_code ec;
    // The file is checked first because ImGui may assert on a font it cannot open; the error_code
    // overload makes a bad path count as absent instead of throwing.
    if (std::filesystem::is_regular_file(font, ec) && io.Fonts->AddFontFromFileTTF(font.c_str(), kFontPixels)) {
        baseFontSize_ = kFontPixels;
    } else {
        io.Fonts->AddFontDefault();
        // ImGui's built-in font is 13 pixels high. Style divides by this value, so it must match
        // the font that was loaded.
        baseFontSize_ = 13;
    }

    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = 6;
    style.FramePadding = ImVec2(8, 6);
    style.ItemSpacing = ImVec2(6, 6);
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;

    // Each back end's success is kept in its own flag, so that after a failure halfway the
    // destructor shuts down only what was started.
    sdlReady_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    if (!sdlReady_) {
        error = "ImGui cannot use the SDL window";
        return false;
    }
    glReady_ = ImGui_ImplOpenGL3_Init("#version 300 es");
    if (!glReady_) {
        error = "ImGui cannot use the GL ES 3.0 context";
        return false;
    }
    return true;
}

bool ImGuiOverlay::InFrame() {
    if (inFrame_) return true;
    // Outside a pass no frame may open, as no EndPass would follow to close it.
    if (failed_ || !inPass_) return false;
    if (!context_) {
        std::string error;
        if (!Start(error)) {
            failed_ = true;
            log::Warning("developer overlay: " + error + "; it is not drawn");
            return false;
        }
    }
    ImGui::SetCurrentContext(context_);
    // The back ends go first: they supply the display size, time and input that ImGui::NewFrame
    // reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    inFrame_ = true;
    inArea_ = false;
    return true;
}

ImGuiOverlay::~ImGuiOverlay() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // A frame can still be open if the overlay is destroyed in the middle of a pass. The back ends
    // then shut down before the context, which holds their data; the GL one deletes its objects,
    // so the GL context must still exist.
    if (inFrame_) ImGui::EndFrame();
    if (glReady_) ImGui_ImplOpenGL3_Shutdown();
    if (sdlReady_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

void ImGuiOverlay::ProcessEvent(const SDL_Event& event) {
    // Events that arrive before the first shown pass are dropped, since there is no context to
    // receive them.
    if (!context_ || failed_) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(&event);
}

// Once started, ImGui has a frame every pass, as its state (hover, fades) expects.
void ImGuiOverlay::BeginPass(int, int) {
    inPass_ = true;
    built_ = false;
    if (context_) InFrame();
}

void ImGuiOverlay::BeginArea(const Rect& area, int index) {
    if (!InFrame()) return;
    // ImGui needs an End for each Begin, so a window still open, loose items' included, is closed
    // before the next one.
    if (inArea_) EndArea();
    ImGui::SetNextWindowPos(ImVec2(area.min.x, area.min.y));
    ImGui::SetNextWindowSize(ImVec2(area.size().x, area.size().y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoNav;
    // ImGui knows a window by this name from frame to frame, so an area should keep its index;
    // index 2 gives "##devui-area-2".
    const std::string id = "##devui-area-" + std::to_string(index);
    ImGui::Begin(id.c_str(), nullptr, flags);
    inArea_ = true;
}

void ImGuiOverlay::Style(float fontSize, Color color) {
    if (!inArea_) {
        // Loose items stack from the top left, in a window of their own.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("##devui-loose", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoNav);
        // Marked as an area so that further loose items join this window, and EndArea or EndPass
        // closes it.
        inArea_ = true;
    }
    // The scale is relative to the loaded font: size 16 on the 32-pixel atlas gives 0.5, size 26
    // on the 13-pixel font gives 2. It stays with the window, so each item sets it again.
    ImGui::SetWindowFontScale(fontSize / baseFontSize_);
    // The colour tints the whole interface: text in it, buttons darker and see-through.
    ImGui::PushStyleColor(ImGuiCol_Text, Vec(color));
    ImGui::PushStyleColor(ImGuiCol_Button, Vec(color, 0.45f, 0.55f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Vec(color, 0.6f, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, Vec(color, 0.8f, 0.85f));
    // Must equal the number of pushes above, as Unstyle pops this many.
    pushedColors_ = 4;
}

void ImGuiOverlay::Unstyle() {
    ImGui::PopStyleColor(pushedColors_);
    pushedColors_ = 0;
}

bool ImGuiOverlay::Button(const std::string& label, float fontSize, Color color) {
    if (!InFrame()) return false;
    Style(fontSize, color);
    // A width of -FLT_MIN stretches the button to the right edge of the window; height 0 fits it
    // to the label and padding.
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(-FLT_MIN, 0));
    Unstyle();
    return clicked;
}

void ImGuiOverlay::Label(const std::string& text, float fontSize, Color color) {
    if (!InFrame()) return;
    Style(fontSize, color);
    // Unformatted, so that a percent sign in the text is printed as it is.
    ImGui::TextUnformatted(text.c_str());
    Unstyle();
}

void ImGuiOverlay::EndArea() {
    if (!inArea_) return;
    ImGui::End();
    inArea_ = false;
}

void ImGuiOverlay::EndPass() {
    inPass_ = false;
    if (!inFrame_) return;
    // The last window has to be closed before Render ends the frame. A pass without a frame
    // returns above with built_ still false, so Draw shows nothing for it.
    EndArea();
    ImGui::Render();
    inFrame_ = false;
    built_ = true;
}

void ImGuiOverlay::Draw() {
    // Reset before the early returns, so a pass that drew nothing reports 0.
    drawCalls_ = 0;
    if (!built_) return;
    ImGui::SetCurrentContext(context_);
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;
    // One draw list per window, each with its own commands: lists of 3 and 2 commands count as 5.
    for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace rw
