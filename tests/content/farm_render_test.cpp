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
#include "content/farm_content.h"
#include "farm/farm.h"
#include "farm/water_beam.h"
#include "platform/path/path_follower.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "ui/shop_flower.h"
#include "game/game_controller.h"
#include "backends/window_backend.h"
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
        ws.renderScale = 1;
        auto win = WindowBackend::Create(ws);
        if (!win) GTEST_SKIP() << "no GL ES 3.0 offscreen: " << win.error;
        test::PinGlDriver();
        window = win.object.get();
        rt->SetBackend(std::move(win.object));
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
    struct Frame {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        Rgb8 At(Vec2 p) const {
            int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(static_cast<int>(p.y), 0, h - 1);
            const std::uint8_t* c = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            return {c[0], c[1], c[2]};
        }
    };
    Frame Read() {
        Frame f;
        EXPECT_TRUE(window->renderer().ReadLastFrame(f.rgb, f.w, f.h));
        return f;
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
    void ShopStage();
    void Watering();
};

// Pictures are taken at the phone's size when they are to be looked at, else at half.
int Width() { return std::getenv("RAINWAND_SHOTS") ? 2 * kW : kW; }
int Height() { return std::getenv("RAINWAND_SHOTS") ? 2 * kH : kH; }

bool Brownish(Rgb8 c) { return c.r > c.b + 25 && c.r >= c.g; }
bool Grassy(Rgb8 c) { return c.g > c.r + 25 && c.g > c.b + 25; }
bool Watery(Rgb8 c) { return c.b > c.r + 40 && c.b > 150; }

// The shop: its camera draws the podium, then the farm, into the stage between the
// header and the footer, and is off once the shop is closed.
void FarmRender::ShopStage() {
    const Frame menu = Read();
    Click("ShopButton");
    Frames(20);
    Shot("shop_item0");
    const auto stage = rt->scene().Find("ShopStageArea")->GetComponent<RectTransform>()->PixelRect(rt->screen());
    ASSERT_TRUE(stage);
    Frame f = Read();
    // Over the whole stage the shop camera draws its lilac floor and the podium, in
    // place of the level behind; the shop camera is off again once the shop closes.
    auto differs = [](Rgb8 a, Rgb8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40; };
    for (Vec2 at : {Vec2{stage->center().x, stage->min.y + 4}, stage->center(), Vec2{stage->min.x + 4, stage->max.y - 4}}) {
        Rgb8 c = f.At(at);
        EXPECT_TRUE(differs(c, menu.At(at))) << at.x << "," << at.y;
        EXPECT_GT(c.b, c.g) << at.x << "," << at.y;
    }
    const bool looking = std::getenv("RAINWAND_SHOTS") != nullptr;
    for (int i = 1; i <= 9; ++i) {
        Click("ShopRightArrow");
        if (!looking) continue;
        Frames(10);
        Shot("shop_item" + std::to_string(i));
    }
    Click("ShopBuyButton");
    Frames(30);  // the view eases out to the whole farm
    Shot("shop_choose_tile");
    f = Read();
    int soil = 0;  // the farm's soil round the middle of the stage
    for (Vec2 d : {Vec2{1, 1}, Vec2{1, -1}, Vec2{-1, 1}, Vec2{-1, -1}, Vec2{2, 0}, Vec2{-2, 0}, Vec2{0, 2}, Vec2{0, -2}})
        soil += Brownish(f.At(stage->center() + d * stage->size().x * 0.07f));
    EXPECT_GE(soil, 5);
    ShopMenuController& shop = *rt->scene().FindObjectOfType<ShopMenuController>(true);
    ASSERT_EQ(shop.transactionState, ShopMenuController::TransactionState::ChooseTile);
    Vec3 tile = shop.shopCamera->WorldToScreenPoint(shop.shopFlowers[12]->gameObject().position(), f.w, f.h);
    Tap({tile.x, tile.y});
    Frames(10);
    Shot("shop_confirm");
    EXPECT_EQ(shop.transactionState, ShopMenuController::TransactionState::Confirm);
    Click("ShopConfirmButton");
    Frames(10);
    Shot("shop_planted");
    Click("ShopBackButton");
    Frames(2);
    EXPECT_FALSE(shop.shopCamera->isActiveAndEnabled());
}

// The watering, from the settled watering view: the farm fills the middle of the
// screen, and the beam runs from the orb to where the finger is.
void FarmRender::Watering() {
    Click("StartButton");
    if (PlayerController* pc = gc().Player()) pc->gameState = GameState::Watering;
    for (PathFollower* f : rt->scene().FindObjectsOfType<PathFollower>()) f->follow = false;
    gc().SetWateringState(64);
    Frames(1);
    Camera* cam = Camera::Main(rt->scene());
    cam->gameObject().GetComponent<CameraController>()->SetInactive();
    cam->gameObject().SetPositionAndRotation(rt->scene().Find("FarmCameraPoint")->position(), content::FarmCameraRotation());
    Frames(3);
    Shot("watering_idle");
    Frame f = Read();
    auto screenOf = [&](Vec3 world) {
        Vec3 p = cam->WorldToScreenPoint(world, f.w, f.h);
        return Vec2{p.x, p.y};
    };
    // The soil of the tiles round the middle, between the plants.
    GameObject& farm = gc().farm->gameObject();
    int soil = 0, grass = 0;
    for (int tile : {6, 7, 8, 11, 13, 16, 17, 18}) {
        const Vec3 corner = GameController::GetFarmPlacement(tile) + Vec3(0.75f, 0, 0.75f);
        Rgb8 c = f.At(screenOf(farm.TransformPoint(corner)));
        soil += Brownish(c);
        grass += Grassy(c);
    }
    EXPECT_GE(soil, 6);
    EXPECT_EQ(grass, 0);

    ScriptedInput in(rt->Service<Input>());
    const Vec2 finger{f.w * 0.5f, f.h * 0.5f};
    in.PointerDown(finger);
    Frames(12);
    Shot("watering_beam");
    f = Read();
    const Vec2 from = screenOf(rt->scene().Find(WaterBeam::WATER_BEAM_OBJECT_NAME)->position());
    const Vec2 to = screenOf(rt->scene().Find("BeamEnd")->position());
    int water = 0;
    for (float t : {0.25f, 0.4f, 0.55f, 0.7f}) water += Watery(f.At(from + (to - from) * t));
    EXPECT_GE(water, 3);
    EXPECT_LT(glm::distance(to, finger), f.h * 0.06f);  // the spray lands where the finger is
    in.PointerMove({f.w * 0.3f, f.h * 0.55f});
    Frames(12);
    Shot("watering_beam_moved");
}

// One window for the whole test: a software GL context is dear, and a process that
// makes many of them outgrows what the leak checker can scan at exit.
TEST_F(FarmRender, TheShopStageAndTheWateringViewAsDrawn) {
    Start(Width(), Height(), [](PreferencesStore& p) {
        p.SetInt("Gold", 50000);
        p.SetInt("CurrentLevel", 3);
        p.SetInt("MaxAvailableLevel", 3);
        for (int i = 0; i < 25; ++i) {
            if (i == 12) continue;  // the shop plants on this one
            p.SetInt("PlacementFlowerIndex_" + std::to_string(i), (i * 4) % 10 - 1);
            p.SetFloat("PlacementFlowerScale_" + std::to_string(i), 1.0f + (i * 7 % 5) * 0.9f);
        }
    });
    if (!window) return;
    ShopStage();
    Watering();
}

}  // namespace
}  // namespace rw
