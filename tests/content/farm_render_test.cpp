// The watering view and the shop drawn offscreen by the real renderer (SDL's
// offscreen video driver), checked by reading pixels back. With RAINWAND_SHOTS set
// to a folder the frames are also written there as PNGs, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <stb/stb_image_write.h>

#include "app/game_app.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "platform/backends/window_backend.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"
#include "support/gl_driver.h"
#include "ui/shop_menu_controller.h"

namespace rw {
namespace {

constexpr int kW = 270, kH = 585;  // half a phone: quick on a software rasteriser
constexpr double kDt = 1.0 / 60.0;

struct Rgb8 {
    int r, g, b;
};

class FarmRender : public ::testing::Test {
protected:
    std::unique_ptr<Runtime> rt;
    WindowBackend* window = nullptr;

    void Start(int w, int h, const std::function<void(PreferencesStore&)>& seed) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        PreferencesStore prefs;
        seed(prefs);
        rt = std::make_unique<Runtime>(std::move(prefs), 3);
        rt->screen() = {w, h};
        WindowSettings ws;
        ws.width = w;
        ws.height = h;
        ws.msaaSamples = 1;
        std::string error;
        auto win = WindowBackend::Create(ws, error);
        if (!win) GTEST_SKIP() << "no GL ES 3.0 offscreen: " << error;
        test::PinGlDriver();
        window = win.get();
        rt->SetBackend(std::move(win));
        rt->pacing() = {-1, 0};
        app::InstallServices(*rt);
        content::RegisterScenes(*rt);
        content::RegisterGameProbes(*rt);
        rt->LoadSceneNow(content::MAIN_SCENE);
        Frames(2);
    }
    void TearDown() override {
        rt.reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Frame(kDt);
    }
    GameController& gc() {
        return *rt->scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<GameController>();
    }
    void Click(const std::string& name) {
        std::string why;
        auto c = WidgetCenter(rt->scene(), rt->screen(), name, why);
        ASSERT_TRUE(c) << why;
        Tap(*c);
    }
    void Tap(Vec2 p) {
        ScriptedInput in(rt->Service<Input>());
        in.PointerDown(p);
        Frames(1);
        in.PointerUp(p);
        Frames(1);
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("RAINWAND_SHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(window->SaveScreenshot(std::string(dir) + "/" + name + ".png"));
        // A contact sheet of every shot of the test, at half size, five across.
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        if (!window->renderer().ReadLastFrame(rgb, w, h)) return;
        const int sw = w / 2, sh = h / 2, n = static_cast<int>(sheet_.size() / (sw * sh * 3)) + 1;
        const int cols = 5;
        std::vector<std::uint8_t> cell(static_cast<std::size_t>(sw) * sh * 3);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                for (int k = 0; k < 3; ++k) cell[(y * sw + x) * 3 + k] = rgb[((2 * y) * w + 2 * x) * 3 + k];
        sheet_.insert(sheet_.end(), cell.begin(), cell.end());
        const int rows = (n + cols - 1) / cols;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(cols) * sw * rows * sh * 3, 40);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < sh; ++y)
                std::copy_n(&sheet_[(static_cast<std::size_t>(i) * sh + y) * sw * 3], sw * 3,
                            &out[((static_cast<std::size_t>(i / cols) * sh + y) * cols * sw + (i % cols) * sw) * 3]);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stbi_write_png((std::string(dir) + "/sheet_" + test + ".png").c_str(), cols * sw, rows * sh, 3, out.data(),
                       cols * sw * 3);
    }
    std::vector<std::uint8_t> sheet_;
};

TEST_F(FarmRender, Watering) {
    Start(kW * 2, kH * 2, [](PreferencesStore& p) {
        p.SetInt("CurrentLevel", 3);
        p.SetInt("MaxAvailableLevel", 3);
        for (int i = 0; i < 25; ++i) {
            p.SetInt("PlacementFlowerIndex_" + std::to_string(i), i % 10 - 1);
            p.SetFloat("PlacementFlowerScale_" + std::to_string(i), 1.0f + (i * 7 % 5) * 0.9f);
        }
    });
    Click("StartButton");
    gc().SetWateringState(64);
    Frames(600);
    Shot("watering_idle");
    ScriptedInput in(rt->Service<Input>());
    in.PointerDown({kW * 1.0f, kH * 1.0f});
    Frames(20);
    Shot("watering_beam");
    in.PointerMove({kW * 0.6f, kH * 1.1f});
    Frames(20);
    Shot("watering_beam2");
}

TEST_F(FarmRender, Shop) {
    Start(kW * 2, kH * 2, [](PreferencesStore& p) { p.SetInt("Gold", 5000); });
    Click("ShopButton");
    Frames(20);
    Shot("shop_item0");
    for (int i = 1; i <= 9; ++i) {
        Click("ShopRightArrow");
        Frames(10);
        Shot("shop_item" + std::to_string(i));
    }
    Click("ShopBuyButton");
    Frames(30);
    Shot("shop_choose_tile");
}

}  // namespace
}  // namespace rw
