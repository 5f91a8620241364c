// run_shots: pictures of a run from the player's camera, drawn offscreen.
//   run_shots --out DIR [--level N] [--times T1,T2,...] [--charge START:SECONDS] [--size WxH] [--msaa N]
// Starts level N (an index) from the main menu, lets the built-in bot steer, and
// writes DIR/run_<seconds>.png at each time (seconds after the start button). With
// --charge it holds a press on the charging side from START for SECONDS, then lets go.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/run_bot.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "backends/window_backend.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "player/player_controller.h"

namespace {

// Plays one level in a single run and saves a picture as each asked time is reached. main sets up
// the runtime, window, preferences and scene in that order, then steps frames of 1/60 second, with
// RunBot acting before each frame or, during a charge, a scripted press standing in for it. The
// clock t carries on from one picture to the next, so the times have to rise. Bad options end with
// 2, a window or picture that fails with 1.
int Usage(const std::string& why) {
    std::fprintf(stderr, "run_shots: %s\nusage: run_shots --out DIR [--level N] [--times T1,T2,...] [--size WxH] [--msaa N]\n",
                 why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rw;
    std::string out;
    int level = 1, w = 540, h = 1170, msaa = 4;
    std::vector<double> times{0.5, 3, 6, 9};
    double chargeAt = -1, chargeFor = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage("option \"" + a + "\" needs a value");
        std::string v = argv[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--level") {
            level = std::atoi(v.c_str());
        } else if (a == "--msaa") {
            msaa = std::atoi(v.c_str());
        } else if (a == "--size") {
            char x = 0;
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || w <= 0 || h <= 0) return Usage("bad size \"" + v + "\"");
        } else if (a == "--charge") {
            if (std::sscanf(v.c_str(), "%lf:%lf", &chargeAt, &chargeFor) != 2) return Usage("bad charge \"" + v + "\"");
        } else if (a == "--times") {
            times.clear();
            std::stringstream ss(v);
            for (std::string t; std::getline(ss, t, ',');) times.push_back(std::atof(t.c_str()));
        } else {
            return Usage("unknown option \"" + a + "\"");
        }
    }
    if (out.empty()) return Usage("--out DIR is needed");
    std::filesystem::create_directories(out);

    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    Runtime runtime({}, 3);
    runtime.screen() = {w, h};
    WindowSettings ws;
    ws.width = w;
    ws.height = h;
    ws.msaaSamples = msaa;
    ws.renderScale = 1;
    auto window = WindowBackend::Create(ws);
    if (!window) {
        std::fprintf(stderr, "run_shots: %s\n", window.error.c_str());
        return 1;
    }
    // The runtime takes over the backend on the next line, so this pointer is kept for the
    // screenshots and is good only while the runtime holds it.
    WindowBackend* win = window.object.get();
    runtime.SetBackend(std::move(window.object));
    app::InstallServices(runtime);
    runtime.prefs().SetInt(GameController::CURRENT_LEVEL_PREF_KEY, level);
    runtime.prefs().SetInt(GameController::MAX_AVAILABLE_LEVEL_PREF_KEY, level);
    content::RegisterScenes(runtime);
    content::RegisterGameProbes(runtime);
    runtime.LoadSceneNow(content::MAIN_SCENE);
    for (int i = 0; i < 3; ++i) runtime.Frame(1.0 / 60.0);

    auto* gc = runtime.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<GameController>();
    gc->SetIntroMode();
    if (gc->CurrentGameState == GameState::Intro) gc->Player()->SetGameActive();
    app::RunBot bot(runtime);
    double t = 0;
    for (double shot : times) {
        // The small tolerance absorbs the rounding in the summed sixtieths: 0.5 is due after 30
        // frames, and a sum a hair below it would otherwise cost one more. A time at or before t
        // steps no frame and pictures the current state.
        while (t + 1e-9 < shot) {
            const bool charging = chargeAt >= 0 && t >= chargeAt && t < chargeAt + chargeFor;
            const Vec2 chargePoint{w * 0.25f, h * 0.6f};
            // The bot's own release gets a frame to itself before the new press, or the two would
            // fall in the same frame. That frame counts in t as well.
            if (charging && !bot.paused) {
                bot.paused = true;
                bot.BeforeFrame();  // lets go first
                runtime.Frame(1.0 / 60.0);
                t += 1.0 / 60.0;
                ScriptedInput(runtime.Service<Input>()).PointerDown(chargePoint);
            } else if (!charging && bot.paused) {
                // The press is lifted before the bot is woken, so that the bot steers again from
                // this same frame with no pointer held.
                ScriptedInput(runtime.Service<Input>()).PointerUp(chargePoint);
                bot.paused = false;
            }
            bot.BeforeFrame();
            runtime.Frame(1.0 / 60.0);
            t += 1.0 / 60.0;
        }
        char name[64];
        // Two decimals and a zero-padded width of five keep the names in time order: 3 gives
        // run_03.00.png, 0.5 gives run_00.50.png.
        std::snprintf(name, sizeof name, "/run_%05.2f.png", shot);
        if (!win->SaveScreenshot(out + name)) return 1;
        std::printf("%s%s\n", out.c_str(), name);
    }
    return 0;
}
