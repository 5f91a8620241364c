// The developer overlay in the real main scene, through the headless developer
// interface: Escape shows and hides it, its buttons are pressed by label.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "devtools/gui_controller.h"
#include "platform/devui.h"
#include "platform/log.h"
#include "platform/render/scene_lighting.h"
#include "support/game_fixture.h"

namespace rw {
namespace {

// Each test starts the real main scene and works on the overlay found in it. The helpers fetch
// their objects anew on each call, because some buttons reload the scene and replace the
// controller.
class Overlay : public test::GameFixture {
protected:
    DevUi& gui() { return rt().Service<DevUi>(); }
    GUIController& controller() { return *scene().FindObjectOfType<GUIController>(); }
    // Press and release get a frame each, so a second call is a new key press and not a key still
    // held.
    void Escape() {
        ScriptedInput in(rt().Service<Input>());
        in.KeyDown(Key::Escape);
        Frames(1);
        in.KeyUp(Key::Escape);
        Frames(1);
    }
    // A press in the next pass, then a frame for the scene load it may ask for.
    void PressOverlay(const std::string& label) {
        gui().Press(label);
        Frames(1);
        // Read before the second frame, while the pass that took the press is still the latest. A
        // failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_EQ(gui().pressesTaken(), std::vector<std::string>{label});
        Frames(1);
    }
};

TEST_F(Overlay, HiddenAtStartAndEscapeTogglesIt) {
    Start();
    EXPECT_FALSE(controller().showGUI);
    EXPECT_TRUE(gui().lastPass().empty());
    // It sets the pacing when it first runs, after the game controller's own.
    EXPECT_EQ(rt().pacing().vSyncCount, 0);
    EXPECT_EQ(rt().pacing().targetFrameRate, 120);

    EXPECT_FALSE(log::DebugOn());
    Escape();
    EXPECT_TRUE(controller().showGUI);
    EXPECT_TRUE(log::DebugOn());  // the developer's log lines while it is open
    EXPECT_EQ(gui().Buttons(), (std::vector<std::string>{"Reload", "Skybox", "50kGold", "MaxLevel"}));
    const std::vector<DevUiItem>& items = gui().lastPass();
    // One area, four buttons and one label.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].kind, DevUiItem::Kind::Area);
    EXPECT_EQ(items[0].area, (Rect{{10, 10}, {310, 1010}}));
    EXPECT_EQ(items[5].kind, DevUiItem::Kind::Label);
    EXPECT_EQ(items[5].text, "Framerate: 59");  // 1 / the float nearest 1/60 s, truncated
    for (const DevUiItem& i : items) {
        EXPECT_EQ(i.fontSize, 30);
        EXPECT_EQ(i.color, (Color{1, 0, 0, 1}));
    }

    Escape();
    EXPECT_FALSE(controller().showGUI);
    EXPECT_FALSE(log::DebugOn());
    EXPECT_TRUE(gui().lastPass().empty());
}

TEST_F(Overlay, AHiddenOverlayTakesNoPress) {
    Start();
    gui().Press("50kGold");
    Frames(1);
    EXPECT_EQ(gui().pressesMissed(), std::vector<std::string>{"50kGold"});
    // The same extra frame PressOverlay allows, so a late effect of the press would show up in the
    // check below.
    Frames(1);
    EXPECT_FALSE(rt().prefs().HasKey("Gold"));
}

TEST_F(Overlay, FiftyThousandGoldAfterTheReload) {
    // Starting from 120 tells setting from adding: the button must leave 50000, not 50120.
    Start([](PreferencesStore& s) { s.SetInt("Gold", 120); });
    Escape();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameController> before = &gc();
    PressOverlay("50kGold");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), 50000);
    EXPECT_FALSE(before);  // a fresh scene
    Frames(1);
    EXPECT_EQ(Label("GoldText"), "50000");
    EXPECT_FALSE(controller().showGUI);  // the new scene's overlay starts hidden
}

TEST_F(Overlay, MaxLevelLetsTheLevelMenuReachTheFinale) {
    Start();
    Escape();
    PressOverlay("MaxLevel");
    EXPECT_EQ(rt().prefs().GetInt("MaxAvailableLevel"), 59);
    Frames(1);
    Click("LevelsButton");
    Press("NextLevelButton");
    // 59 steps of 0.12 s take 7.08 s, 7.68 s with the delay. The 0.12 leaves a little room over
    // the 0.1 s that each step must exceed.
    Seconds(0.6 + 59 * 0.12);  // the hold delay, then a step per more than 0.1 s
    Release();
    Frames(2);
    EXPECT_EQ(Label("LevelNumberText"), "Finale");
    EXPECT_FALSE(Visible("NextLevelButton"));
}

TEST_F(Overlay, ReloadLoadsTheMainSceneAgain) {
    Start();
    Escape();
    // The name check would pass without any reload. This extra object would survive then, so its
    // absence proves the scene was built again.
    GameObject* marker = &scene().CreateObject("Marker");
    Ref<GameObject> watch = marker;
    PressOverlay("Reload");
    EXPECT_FALSE(watch);
    EXPECT_EQ(scene().name(), "MainScene");
    EXPECT_EQ(scene().Find("Marker"), nullptr);
}

TEST_F(Overlay, SkyboxSwitchesBetweenItsTwoSkiesAndRefreshesTheLight) {
    Start();
    Escape();
    // The reference is kept across both presses, which works only because Skybox, unlike the other
    // buttons, leaves the scene loaded.
    GUIController& c = controller();
    ASSERT_TRUE(c.skyboxProc && c.skyboxStat);
    ASSERT_NE(c.skyboxProc, c.skyboxStat);
    SceneLighting& lighting = scene().System<SceneLighting>();
    PressOverlay("Skybox");
    EXPECT_FALSE(c.skyProc);
    EXPECT_EQ(lighting.skybox, c.skyboxStat);
    const Color top = c.skyboxStat->sky.top, horizon = c.skyboxStat->sky.horizon;
    EXPECT_NEAR(lighting.ambient().equator.r, horizon.r, 1e-6);  // taken from the new sky
    // The upper ambient colour is a blend, 60 % top and 40 % horizon: blues of 1.0 and 0.5 give
    // 0.8.
    EXPECT_NEAR(lighting.ambient().sky.b, top.b * 0.6f + horizon.b * 0.4f, 1e-5);
    PressOverlay("Skybox");
    EXPECT_TRUE(c.skyProc);
    EXPECT_EQ(lighting.skybox, c.skyboxProc);
    EXPECT_NEAR(lighting.ambient().equator.g, c.skyboxProc->sky.horizon.g, 1e-6);
}

TEST(GUIController, FramerateIsTheTruncatedInverseOfTheFrameTime) {
    // The last row's inverse is too large for a float, so the text must stop at the largest int.
    const std::pair<float, const char*> cases[] = {
        {0.02f, "Framerate: 50"},
        {1.0f / 60.0f, "Framerate: 59"},  // the quotient is 59.999996
        {1.0f / 3.0f, "Framerate: 3"},
        {0.0f, "Framerate: 0"},  // a stopped clock
        {std::numeric_limits<float>::denorm_min(), "Framerate: 2147483647"},
    };
    for (auto [dt, text] : cases) EXPECT_EQ(GUIController::FramerateText(dt), text) << dt;
}

TEST_F(Overlay, TheLabelReadsTheFrameTimeOfItsFrame) {
    Start();
    Escape();
    // A frame length other than the usual one: a label left over from an earlier frame would still
    // read 59.
    rt().Frame(0.02);
    EXPECT_EQ(gui().LabelStartingWith("Framerate: "), "Framerate: 50");
}

TEST_F(Overlay, FivePacingChoices) {
    Start();
    GUIController& c = controller();
    using Setter = void (GUIController::*)();
    const std::tuple<Setter, int, int> cases[] = {
        {&GUIController::SetVsync0_Default, 0, -1}, {&GUIController::SetVsync0_60FPS, 0, 60},
        {&GUIController::SetVsync0_120FPS, 0, 120}, {&GUIController::SetVsync1, 1, -1},
        {&GUIController::SetVsync2, 2, -1},
    };
    for (auto [set, vsync, rate] : cases) {
        // No case expects 7, so a setter that skips a field fails. Without this, SetVsync2 could
        // pass on the -1 left by SetVsync1.
        rt().pacing() = {7, 7};
        (c.*set)();
        EXPECT_EQ(rt().pacing().vSyncCount, vsync);
        EXPECT_EQ(rt().pacing().targetFrameRate, rate);
    }
}

}  // namespace
}  // namespace rw
