// screens: pictures of every screen of the game, drawn offscreen, for looking at the
// UI at a phone's size and a tall one's.
//   screens --out DIR [--size WxH] [--prefix NAME]
// Writes DIR/PREFIX_menu.png, _levels, _settings, _shop, _tutorial, _result and
// _overlay (the developer overlay over the menu). Each starts from a fresh save
// with some gold and a few levels open, so that the screens show something.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <SDL.h>

#include "app/game_app.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "game/saved_progress.h"
#include "backends/window_backend.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Shot {
    const char* name;
    std::function<bool(rw::Runtime&)> pose;  // false: the screen could not be reached
};

void Frames(rw::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
}

bool Tap(rw::Runtime& rt, const std::string& widget) {
    std::string why;
    auto c = rw::WidgetCenter(rt.scene(), rt.screen(), widget, why);
    if (!c) {
        rw::log::Error("screens: " + why);
        return false;
    }
    rw::ScriptedInput in(rt.Service<rw::Input>());
    in.PointerDown(*c);
    Frames(rt, 1);
    in.PointerUp(*c);
    Frames(rt, 1);
    return true;
}

rw::GameController& Controller(rw::Runtime& rt) {
    return *rt.scene().Find(rw::GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<rw::GameController>();
}

bool Take(const std::string& file, int w, int h, const Shot& shot, const std::filesystem::path& prefs) {
    std::filesystem::remove(prefs);
    {
        rw::PreferencesStore seed(prefs);
        seed.SetInt(rw::game::GOLD_PREF_KEY, 1250);
        seed.SetInt(rw::game::MAX_AVAILABLE_LEVEL_PREF_KEY, 7);
        seed.SetInt(rw::game::CURRENT_LEVEL_PREF_KEY, std::string(shot.name) == "tutorial" ? 0 : 4);
        seed.Save();
    }
    rw::Runtime rt(rw::PreferencesStore(prefs), 11);
    rt.screen() = {w, h};
    rw::app::InstallServices(rt);
    rw::WindowSettings ws;
    ws.width = w;
    ws.height = h;
    ws.msaaSamples = 4;
    auto window = rw::WindowBackend::Create(ws);
    if (!window) {
        std::fprintf(stderr, "screens: %s\n", window.error.c_str());
        return false;
    }
    rw::WindowBackend* win = window.object.get();
    win->pacingOn = false;
    rt.SetBackend(std::move(window.object));
    rw::content::RegisterScenes(rt);
    rw::content::RegisterGameProbes(rt);
    rt.LoadSceneNow(rw::content::MAIN_SCENE);
    Frames(rt, 30);
    if (!shot.pose(rt)) return false;
    return win->SaveScreenshot(file);
}

bool ParseSize(const std::string& s, int& w, int& h) {
    char x = 0, rest = 0;
    return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && x == 'x' && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, prefix = "screen";
    int w = 540, h = 1170;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], w, h)) {
                std::fprintf(stderr, "screens: bad size \"%s\", expected WxH\n", argv[i]);
                return 2;
            }
        } else if (a == "--prefix" && i + 1 < argc) {
            prefix = argv[++i];
        } else {
            std::fprintf(stderr, "usage: screens --out DIR [--size WxH] [--prefix NAME]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: screens --out DIR [--size WxH] [--prefix NAME]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    std::filesystem::create_directories(out);
    const std::filesystem::path prefs = std::filesystem::path(out) / ".screens-prefs.json";

    const Shot shots[] = {
        {"menu", [](rw::Runtime&) { return true; }},
        {"levels", [](rw::Runtime& rt) { return Tap(rt, "LevelsButton") && Tap(rt, "NextLevelButton"); }},
        {"settings", [](rw::Runtime& rt) { return Tap(rt, "SettingsButton"); }},
        {"shop", [](rw::Runtime& rt) { return Tap(rt, "ShopButton"); }},
        {"tutorial", [](rw::Runtime& rt) { return Tap(rt, "StartButton"); }},
        {"result",
         [](rw::Runtime& rt) {
             Tap(rt, "StartButton");
             Frames(rt, 20);
             Controller(rt).Endgame(true);
             Frames(rt, 75);  // the panel has grown in
             return true;
         }},
        {"overlay",
         [](rw::Runtime& rt) {
             rw::ScriptedInput in(rt.Service<rw::Input>());
             in.KeyDown(rw::Key::Escape);
             Frames(rt, 1);
             in.KeyUp(rw::Key::Escape);
             Frames(rt, 2);
             return true;
         }},
    };
    int failed = 0;
    for (const Shot& s : shots) {
        const std::string file = (std::filesystem::path(out) / (prefix + "_" + s.name + ".png")).string();
        if (Take(file, w, h, s, prefs)) {
            std::printf("%s\n", file.c_str());
        } else {
            ++failed;
        }
    }
    std::filesystem::remove(prefs);
    return failed ? 1 : 0;
}
