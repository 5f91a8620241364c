// screens: pictures of every screen a player meets, drawn offscreen, for looking at
// the UI at a phone's size and a tall one's.
//   screens --out DIR [--size WxH] [--prefix NAME] [--only NAME,NAME...] [--shrink N]
// Writes DIR/PREFIX_NAME.png for each screen (see kUsage for the names). Each starts
// from a fresh save with some gold and a few levels open, so that the screens show
// something; the run, the watering and the lost panel are played by the autoplay bot
// through the real input path.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "app/autoplay.h"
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
#include "platform/camera.h"
#include "platform/ui/ui_system.h"
#include "ui/shop_flower.h"
#include "ui/shop_menu_controller.h"

namespace {

// Takes one picture for each asked screen, each in a runtime of its own. main checks the options
// and names, then hands each Shot to Take, which writes a fresh preferences file, starts the game
// from it, lets the shot's pose steer it to the screen and saves the window. The poses move the
// game on in fixed steps of kDt, so waits are counted in frames rather than in real time. With
// --shrink, Shrink then rewrites the saved file smaller. A failed screen is counted and the rest
// still go on.
constexpr double kDt = 1.0 / 60.0;

constexpr const char* kUsage =
    "usage: screens --out DIR [--size WxH] [--prefix NAME] [--only NAME,NAME...] [--shrink N]\n"
    "  --shrink N writes each picture N times smaller (each pixel the mean of N by N)\n"
    "  the screens: menu, levels, settings, shop, shop_tile (a bought flower's tile to\n"
    "  choose), shop_confirm (a tile chosen), tutorial, run (the bot four seconds into a\n"
    "  run, with the first enemy's hint), pause (the pause panel over a run), farm_hint\n"
    "  (the first visit's \"Hold to water\"), watering (the farm being watered), result\n"
    "  (the won panel), lost (the lost panel) and overlay (the developer overlay)\n";

// The name is what --only matches, the last part of the file name, and what Take looks at to pick
// the starting level. The pose gets a game that already stands at the main scene.
struct Shot {
    const char* name;
    std::function<bool(rw::Runtime&)> pose;  // false: the screen could not be reached
};

void Frames(rw::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
}

// Presses and lets go at the widget's centre, with a frame after each so that the game meets the
// two separately. The centre is found once, so the release lands where the press did even if the
// widget moves in between.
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

// The scene has to hold the controller's object when this is called; Play looks for it first.
rw::GameController& Controller(rw::Runtime& rt) {
    return *rt.scene().Find(rw::GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<rw::GameController>();
}

// Frames until `done`, at most `seconds`; false if it never came.
bool FramesUntil(rw::Runtime& rt, const std::function<bool()>& done, double seconds) {
    // The limit is game time: 40 seconds is about 2400 frames, however long they take to draw.
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        if (done()) return true;
        Frames(rt, 1);
    }
    if (!done()) rw::log::Error("screens: the screen did not come up in time");
    return done();
}

// The autoplay bot plays the current level from the menu until `done`, then `more`
// seconds on; with `letGo` its finger then comes up (for a tap of the picture's own).
bool Play(rw::Runtime& rt, const std::function<bool(rw::GameState)>& done, double more, bool letGo = false) {
    std::ostringstream lines;
    const int level = rt.prefs().GetInt(rw::game::CURRENT_LEVEL_PREF_KEY, 0);
    rw::app::Autoplay play(rt, level, level, false, 11, lines);
    bool reached = false;
    for (int i = 0; i < static_cast<int>(90 / kDt) && play.BeforeFrame(); ++i) {
        // Once true, reached stays true, so the countdown of more goes on even if the game leaves
        // the state. The object is looked up first because Controller needs it to be there.
        if (!reached && rt.hasScene() && rt.scene().Find(rw::GameController::GAME_CONTROLLER_OBJECT_NAME))
            reached = done(Controller(rt).CurrentGameState);
        // With more at 0 the first pass already goes below zero, so Play returns before the next
        // frame is drawn; 1.5 lets about 90 frames pass first.
        if (reached && (more -= kDt) < 0) {
            if (letGo) {
                // Pausing makes the bot lift its finger in BeforeFrame, and the frame after it
                // delivers the release, so a later Tap starts from a finger that is up.
                play.bot().paused = true;
                play.bot().BeforeFrame();
                rt.Frame(kDt);
            }
            return true;
        }
        rt.Frame(kDt);
    }
    rw::log::Error("screens: the bot's game never got there");
    return false;
}

// The shop with its second item, the first flower, bought: the farm preview asks for a tile.
bool BuyAFlower(rw::Runtime& rt) {
    if (!Tap(rt, "ShopButton") || !Tap(rt, "ShopRightArrow") || !Tap(rt, "ShopBuyButton")) return false;
    Frames(rt, 30);
    return true;
}

// A tap on a tile of the shop's farm preview, through the shop's camera.
bool TapShopTile(rw::Runtime& rt, int tile) {
    auto* shop = rt.scene().FindObjectOfType<rw::ShopMenuController>(true);
    if (!shop || !shop->shopCamera || tile >= static_cast<int>(shop->shopFlowers.size()) || !shop->shopFlowers[tile]) {
        rw::log::Error("screens: no shop farm to tap");
        return false;
    }
    const rw::Screen s = rt.screen();
    // Aims 0.3 above the flower's position and projects that point with the shop's own camera at
    // the runtime's screen size, so the tap follows the preview at other values of --size.
    const rw::Vec3 at = shop->shopFlowers[tile]->gameObject().position() + rw::Vec3(0, 0.3f, 0);
    const rw::Vec3 p = shop->shopCamera->WorldToScreenPoint(at, s.width, s.height);
    rw::ScriptedInput in(rt.Service<rw::Input>());
    in.PointerDown({p.x, p.y});
    Frames(rt, 1);
    in.PointerUp({p.x, p.y});
    Frames(rt, 20);
    return true;
}

bool Take(const std::string& file, int w, int h, const Shot& shot, const std::filesystem::path& prefs) {
    // Removing the file first keeps one shot's purchases and progress out of the next, as they
    // share this path.
    std::filesystem::remove(prefs);
    {
        // The block closes the seeding store before the runtime opens its own on the same file.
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
    ws.renderScale = 1;  // pictures of record: the scene whole
    auto window = rw::WindowBackend::Create(ws);
    if (!window) {
        std::fprintf(stderr, "screens: %s\n", window.error.c_str());
        return false;
    }
    // Taken before the move gives the backend to the runtime; it stays good for the rest of this
    // function because rt lives that long.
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

// The picture at `file` made `n` times smaller, each pixel the mean of n by n: the
// README's thumbnails, drawn at the real size.
bool Shrink(const std::string& file, int n) {
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels fixes the layout at w * 3 bytes a row, whatever the file holds; any
    // alpha is dropped.
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!px) {
        std::fprintf(stderr, "screens: cannot read back %s\n", file.c_str());
        return false;
    }
    // Whole division leaves out the last columns and rows that do not fill a block: 540x1170 with
    // n 4 gives 135x292, and 2 rows go unused.
    const int sw = w / n, sh = h / n;
    std::vector<unsigned char> small(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        sum += px[(static_cast<std::size_t>(y * n + dy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x * n + dx)) * 3 +
                                  static_cast<std::size_t>(c)];
                // Adding half the divisor rounds to the nearest: for n 2 and a sum of 10, (10 + 2)
                // / 4 is 3 where plain division gives 2.
                small[(static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c)] =
                    static_cast<unsigned char>((sum + n * n / 2) / (n * n));
            }
    stbi_image_free(px);
    if (!stbi_write_png(file.c_str(), sw, sh, 3, small.data(), sw * 3)) {
        std::fprintf(stderr, "screens: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

// The fourth conversion catches trailing text: "540x1170" reads three items, "540x1170px" four,
// and is refused. A least side of 64 also leaves 8 pixels at the largest --shrink. w and h may
// already be changed on false, so the caller must not go on with them.
bool ParseSize(const std::string& s, int& w, int& h) {
    char x = 0, rest = 0;
    return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && x == 'x' && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, prefix = "screen";
    std::vector<std::string> only;
    int w = 540, h = 1170, shrink = 1;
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
        } else if (a == "--shrink" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v.empty() || v.size() > 1 || v[0] < '1' || v[0] > '8') {
                std::fprintf(stderr, "screens: bad --shrink \"%s\", expected 1 to 8\n", v.c_str());
                return 2;
            }
            shrink = v[0] - '0';
        } else if (a == "--only" && i + 1 < argc) {
            std::stringstream names(argv[++i]);
            for (std::string n; std::getline(names, n, ',');) only.push_back(n);
        } else {
            std::fprintf(stderr, "screens: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "screens: --out DIR is needed\n%s", kUsage);
        return 2;
    }
    // With no display to open a window on, SDL is asked to draw offscreen; at default priority the
    // hint gives way to SDL_VIDEODRIVER in the environment.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    std::filesystem::create_directories(out);
    const std::filesystem::path prefs = std::filesystem::path(out) / ".screens-prefs.json";

    const Shot shots[] = {
        {"menu", [](rw::Runtime&) { return true; }},
        {"levels", [](rw::Runtime& rt) { return Tap(rt, "LevelsButton") && Tap(rt, "NextLevelButton"); }},
        {"settings", [](rw::Runtime& rt) { return Tap(rt, "SettingsButton"); }},
        {"shop", [](rw::Runtime& rt) { return Tap(rt, "ShopButton"); }},
        {"shop_tile", BuyAFlower},
        {"shop_confirm", [](rw::Runtime& rt) { return BuyAFlower(rt) && TapShopTile(rt, 12); }},
        {"tutorial", [](rw::Runtime& rt) { return Tap(rt, "StartButton"); }},
        {"run", [](rw::Runtime& rt) { return Play(rt, [](rw::GameState g) { return g == rw::GameState::Active; }, 4); }},
        {"pause",
         [](rw::Runtime& rt) {
             // The bot's finger has to be up here, as a press still held would get in the way of
             // the tap on the pause button.
             if (!Play(rt, [](rw::GameState g) { return g == rw::GameState::Active; }, 2, true) || !Tap(rt, "PauseButton"))
                 return false;
             Frames(rt, 30);
             return true;
         }},
        {"farm_hint",
         [](rw::Runtime& rt) {
             // At the farm before the finger comes down: the first visit's "Hold to water".
             if (!Play(rt, [](rw::GameState g) { return g == rw::GameState::Watering; }, 0)) return false;
             // Nothing steers once Play has returned, so no finger comes down in these 90 frames
             // and the hint has time to show.
             Frames(rt, 90);
             return true;
         }},
        {"watering",
         [](rw::Runtime& rt) { return Play(rt, [](rw::GameState g) { return g == rw::GameState::Watering; }, 1.5); }},
        {"result",
         [](rw::Runtime& rt) {
             Tap(rt, "StartButton");
             Frames(rt, 20);
             // The win is set on the controller directly, so this picture does not depend on a run
             // being played to its end.
             Controller(rt).Endgame(true);
             Frames(rt, 75);  // the panel has grown in
             return true;
         }},
        {"lost",
         [](rw::Runtime& rt) {
             // Straight down the middle of the screens' level (index 4) runs into an enemy.
             if (!Tap(rt, "StartButton")) return false;
             // No bot steers here; the run goes on untouched until the state turns to End, which
             // must come within 40 seconds.
             if (!FramesUntil(rt, [&rt] { return Controller(rt).CurrentGameState == rw::GameState::End; }, 40)) return false;
             Frames(rt, 75);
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
    for (const std::string& n : only) {
        bool known = false;
        for (const Shot& s : shots) known = known || n == s.name;
        if (!known) {
            std::fprintf(stderr, "screens: no screen \"%s\"\n%s", n.c_str(), kUsage);
            return 2;
        }
    }
    int failed = 0;
    // Pictures come in the table's order, not that of --only, and a name given twice is drawn
    // once.
    for (const Shot& s : shots) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
        const std::string file = (std::filesystem::path(out) / (prefix + "_" + s.name + ".png")).string();
        if (Take(file, w, h, s, prefs) && (shrink == 1 || Shrink(file, shrink))) {
            std::printf("%s\n", file.c_str());
        } else {
            ++failed;
        }
    }
    std::filesystem::remove(prefs);
    return failed ? 1 : 0;
}
