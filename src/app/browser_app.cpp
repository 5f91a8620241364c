#include "app/browser_app.h"

#ifdef __EMSCRIPTEN__
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "backends/browser_page.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"

namespace rw::app {

namespace {
// The page's one session; it lives as long as the page.
GameSession* g_session = nullptr;
}  // namespace

int RunInPage(const Options& given) {
    Options o = given;
    o.headless = false;
    // The window is the canvas at its CSS size; the drawable has the device's pixels.
    browser::CanvasCssSize(o.width, o.height);
    int exitCode = 0;
    std::unique_ptr<GameSession> session = GameSession::Start(o, exitCode);
    if (!session) return exitCode;
    g_session = session.release();
    browser::OnPageHidden([](bool hidden) {
        g_session->runtime().Pause(hidden);
        browser::SaveUserFolder();
    });
    // Answers with the same names as a script's "print" step: {"value": V}, or
    // {"error": "..."}.
    browser::OnProbe([](const std::string& name) {
        auto value = g_session->runtime().Service<Probes>().Get(name);
        if (!value) return nlohmann::json{{"error", "unknown probe \"" + name + "\""}}.dump();
        return nlohmann::json{{"value", *value}}.dump();
    });
    // Where a visible widget's centre is, in canvas pixels from the top left, with
    // the canvas's size; or {"error": "..."}.
    browser::OnWidget([](const std::string& name) {
        Runtime& rt = g_session->runtime();
        if (!rt.hasScene()) return nlohmann::json{{"error", "no scene is loaded"}}.dump();
        std::string why;
        auto at = WidgetCenter(rt.scene(), rt.screen(), name, why);
        if (!at) return nlohmann::json{{"error", why}}.dump();
        return nlohmann::json{{"x", at->x}, {"y", at->y}, {"width", rt.screen().width}, {"height", rt.screen().height}}.dump();
    });
    browser::RunMainLoop(
        [] {
            static bool shown = false;
            const bool more = g_session->Step();
            if (!shown) browser::FirstFrameShown();
            shown = true;
            return more;
        },
        [] {
            g_session->Finish();
            browser::SaveUserFolder();
        });
    return 0;  // not reached
}

}  // namespace rw::app
#endif
