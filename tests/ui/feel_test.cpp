// What a player sees and feels around the rules: the farm's hint, the labels on the
// swing to the farm, retry and pause, the progress bar, the pop-ups and effects, the
// one-time hints, the vibration switch, the farm's rings and the shop's footer.
#include <gtest/gtest.h>

#include <cmath>

#include "farm/flower.h"
#include "level/gate.h"
#include "platform/physics/collider.h"
#include "platform/haptics.h"
#include "platform/input/input.h"
#include "platform/path/path_follower.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "player/run_events.h"
#include "support/farm_fixture.h"
#include "ui/feedback_controller.h"
#include "ui/flower_ring.h"
#include "ui/hints_controller.h"
#include "ui/run_hud_controller.h"
#include "ui/shop_buy_look.h"
#include "ui/shop_menu_controller.h"

namespace rw {
namespace {

class Feel : public test::FarmFixture {
protected:
    ScriptedInput Finger() { return ScriptedInput(rt().Service<Input>()); }
    PathFollower& Follower() { return *gc().Player()->follower; }
    void Key(Key k) {
        Finger().KeyDown(k);
        Frames(1);
        Finger().KeyUp(k);
        Frames(1);
    }
    std::vector<std::string> Haptics() { return Probe("haptics.played").get<std::vector<std::string>>(); }
    FeedbackController& Feedback() { return *scene().FindObjectOfType<FeedbackController>(); }
    void Report(RunEvents::Kind kind, const std::string& text = {}) {
        RunEvents::Report(scene(), kind, gc().Player()->gameObject().position(), text);
    }
};

// ---- the faults ----

TEST_F(Feel, TheFarmHintShowsAtTheFirstVisitAndAgainWheneverTheBeamIdlesWithWaterLeft) {
    StartOnLevel(3);
    LayOutFarm();
    BeginWatering(0.6f);  // less than one: the label reads 0, and only a hold ends it
    SettleCamera();
    Frames(1);
    EXPECT_TRUE(Visible("FarmHint"));  // the first visit of this installation
    EXPECT_EQ(rt().prefs().GetInt("FarmHintShown"), 1);
    Finger().PointerDown({rt().screen().width * 0.5f, rt().screen().height * 0.62f});
    Frames(2);
    EXPECT_FALSE(Visible("FarmHint"));
    ASSERT_TRUE(Beam());
    const float left = Beam()->water;
    ASSERT_GT(left, 0);
    Finger().PointerUp({rt().screen().width * 0.5f, rt().screen().height * 0.62f});
    Frames(1);
    Seconds(1.4);
    EXPECT_FALSE(Visible("FarmHint"));  // idle, but not for long yet
    Seconds(0.2);
    EXPECT_TRUE(Visible("FarmHint"));
    EXPECT_EQ(Label("BeamWaterText"), "0");
    EXPECT_EQ(Probe("phase"), "Watering");  // the rule stays: the water left waits for a hold

    // A later visit does not show it at once, only after the idle time.
    rt().Quit();
    rt_.reset();
    Start();
    LayOutFarm();
    BeginWatering(20);
    SettleCamera();
    Frames(2);
    EXPECT_FALSE(Visible("FarmHint"));
    Seconds(1.6);
    EXPECT_TRUE(Visible("FarmHint"));
}

TEST_F(Feel, TheFinishSignAndTheWaterLabelShrinkAwayAsTheSwingToTheFarmBegins) {
    StartOnLevel(3);
    LayOutFarm();
    EXPECT_TRUE(Visible("FinishLabel"));
    EXPECT_TRUE(Visible("WaterLabel"));
    BeginWatering(20);
    Seconds(0.1);
    EXPECT_TRUE(Visible("FinishLabel"));  // shrinking
    const float mid = scene().Find("FinishLabel")->localScale().x;
    EXPECT_LT(mid, 1.0f);
    EXPECT_GT(mid, 0.0f);
    Seconds(0.2);
    // Gone long before the camera's glide passes over them (it takes two seconds).
    EXPECT_FALSE(Visible("FinishLabel"));
    EXPECT_FALSE(Visible("WaterLabel"));
    EXPECT_TRUE(scene().Find("Main Camera")->GetComponent<CameraController>()->movingToWatering());
}

// ---- retry and pause ----

TEST_F(Feel, TryAgainOnALostLevelStartsTheSameLevelAtOnceAndAWinOffersOnlyTheClaim) {
    StartOnLevel(3, 40);
    Click("StartButton");
    Seconds(0.5);
    gc().Endgame(false);
    Seconds(1.2);
    EXPECT_TRUE(Visible("RetryButton"));
    EXPECT_TRUE(Visible("ClaimButton"));
    Click("RetryButton");
    Frames(2);
    EXPECT_EQ(Probe("phase"), "Active");  // no menu in between
    EXPECT_EQ(Probe("level"), 3);
    EXPECT_LT(Probe("progress").get<float>(), 0.02f);
    EXPECT_EQ(SavedStore().GetInt("Gold"), 40);
    EXPECT_FALSE(Visible("RetryButton"));

    gc().Endgame(true);
    Seconds(1.2);
    EXPECT_FALSE(Visible("RetryButton"));
    EXPECT_TRUE(Visible("ClaimButton"));
}

TEST_F(Feel, PauseStopsTimeAndEverythingAndResumeGoesOnWhereTheRunWas) {
    StartOnLevel(3);
    EXPECT_FALSE(Visible("PauseButton"));  // not in the menu
    Click("StartButton");
    Seconds(1);
    EXPECT_TRUE(Visible("PauseButton"));
    Click("PauseButton");
    EXPECT_TRUE(Visible("PausePanel"));
    EXPECT_EQ(Probe("timeScale"), 0.0);
    const Vec3 at = gc().Player()->gameObject().position();
    const float progress = Probe("progress").get<float>();
    const float lambda = gc().Player()->Lambda;
    const int droplets = Probe("droplets.left").get<int>();
    const nlohmann::json enemies = Probe("enemies.list");
    // A drag on the steering half while paused steers nothing.
    Finger().PointerDown({rt().screen().width * 0.8f, rt().screen().height * 0.7f});
    Frames(1);
    Finger().PointerMove({rt().screen().width * 0.95f, rt().screen().height * 0.7f});
    Seconds(2);
    Finger().PointerUp({rt().screen().width * 0.95f, rt().screen().height * 0.7f});
    Frames(1);
    EXPECT_EQ(gc().Player()->gameObject().position(), at);
    EXPECT_EQ(Probe("progress").get<float>(), progress);
    EXPECT_EQ(gc().Player()->Lambda, lambda);
    EXPECT_EQ(Probe("droplets.left").get<int>(), droplets);
    EXPECT_EQ(Probe("enemies.list"), enemies);
    EXPECT_EQ(Probe("phase"), "Active");

    Click("ResumeButton");
    EXPECT_FALSE(Visible("PausePanel"));
    EXPECT_EQ(Probe("timeScale"), 1.0);
    Seconds(0.5);
    const float later = Probe("progress").get<float>();
    EXPECT_GT(later, progress);
    EXPECT_LT(later, progress + 0.2f);  // on from where it stood, not from the start

    // The back button pauses and resumes; Escape is the developer overlay's.
    Key(Key::Escape);
    EXPECT_FALSE(Visible("PausePanel"));
    Key(Key::Escape);
    Key(Key::Back);
    EXPECT_TRUE(Visible("PausePanel"));
    EXPECT_EQ(Probe("timeScale"), 0.0);
    Key(Key::Back);
    EXPECT_FALSE(Visible("PausePanel"));
    EXPECT_EQ(Probe("timeScale"), 1.0);
}

TEST_F(Feel, ThePausePanelRestartsTheLevelOrGoesBackToTheMenu) {
    StartOnLevel(3);
    Click("StartButton");
    Seconds(1.5);
    Click("PauseButton");
    Click("RestartButton");
    Frames(2);
    EXPECT_EQ(Probe("phase"), "Active");
    EXPECT_EQ(Probe("timeScale"), 1.0);  // the runtime's, carried over the reload
    EXPECT_LT(Probe("progress").get<float>(), 0.02f);
    Seconds(0.5);
    Click("PauseButton");
    Click("PauseMenuButton");
    Frames(3);
    EXPECT_EQ(Probe("phase"), "Menu");
    EXPECT_EQ(Probe("timeScale"), 1.0);
    EXPECT_TRUE(Visible("StartButton"));
    // In the menu, the back button does not pause anything.
    Key(Key::Back);
    EXPECT_FALSE(Visible("PausePanel"));
}

// ---- the progress bar ----

TEST_F(Feel, TheProgressBarReadsTheRunsFractionAlongThePath) {
    StartOnLevel(3);
    EXPECT_FALSE(Visible("LevelProgressBar"));
    Click("StartButton");
    EXPECT_TRUE(Visible("LevelProgressBar"));
    EXPECT_EQ(Label("LevelProgressLevelText"), "4");
    EXPECT_EQ(Label("LevelProgressNextText"), "5");
    EXPECT_NEAR(Probe("progress").get<float>(), 0.0f, 0.02f);
    auto* fill = scene().Find("LevelProgressFill")->GetComponent<RectTransform>();
    const float empty = fill->sizeDelta.x;
    Follower().SetPercent(0.5f);
    Frames(1);
    EXPECT_NEAR(Probe("progress").get<float>(), 0.5f, 0.02f);
    const float half = fill->sizeDelta.x;
    EXPECT_GT(half, empty);
    // At the end point the run has come the whole way.
    BeginWatering(20);
    EXPECT_EQ(Probe("progress").get<float>(), 1.0f);
    EXPECT_EQ(RunHudController::NextLevelLabel(58), "60");
    EXPECT_EQ(RunHudController::LevelLabel(59), "60");
    EXPECT_NE(RunHudController::NextLevelLabel(59), "61");
}

// ---- feedback ----

TEST_F(Feel, GatesAndDropletsPopUpTheirValueAndEachGainVibrates) {
    StartOnLevel(3);
    Click("StartButton");
    Report(RunEvents::Kind::Gate, "+17");
    Frames(1);
    EXPECT_EQ(Feedback().lastPopup(), "+17");
    EXPECT_TRUE(Visible("Popup0"));
    Report(RunEvents::Kind::Droplet, "+5");
    Frames(1);
    EXPECT_EQ(Label("Popup1"), "+5");
    Seconds(1);
    EXPECT_FALSE(Visible("Popup0"));  // gone after its rise
    EXPECT_EQ(Haptics(), (std::vector<std::string>{"gate", "droplet"}));
    // More at once than there are pop-ups: the oldest are taken again while they rise,
    // and the canvas still goes once the last of them has.
    GameObject* canvas = scene().Find("PopupCanvas", true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->activeSelf());
    for (char i = '0'; i < '8'; ++i) Report(RunEvents::Kind::Droplet, std::string{'+', i});
    Frames(1);
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(Label("Popup3"), "+7");  // the tenth since the start, round six
    Seconds(1);
    EXPECT_FALSE(canvas->activeSelf());

    // The character's own crossing reports what the gate gave.
    Gate* gate = scene().FindObjectOfType<Gate>();
    ASSERT_NE(gate, nullptr);
    gc().Player()->OnTrigger(*gate->gameObject().GetComponent<Collider>());
    const std::string value = std::to_string(gate->Value);
    EXPECT_EQ(Feedback().lastPopup(), gate->IsMultiplication ? "\xC3\x97" + value : "+" + value);
    EXPECT_EQ(Haptics().back(), "gate");
}

TEST_F(Feel, AHitShakesAndFlashesADefeatBurstsAWinThrowsConfettiAndTheCoinsCountUp) {
    StartOnLevel(3, 100);
    Click("StartButton");
    Seconds(0.5);
    Camera* cam = Camera::Main(scene());
    Report(RunEvents::Kind::EnemyDefeated);
    EXPECT_EQ(Feedback().burstsPlayed(), 1);
    Report(RunEvents::Kind::Hit);
    Frames(2);
    EXPECT_TRUE(Feedback().flashing());
    EXPECT_TRUE(Visible("HitFlash"));
    EXPECT_TRUE(cam->gameObject().GetComponent<CameraController>()->shaking());
    Seconds(0.6);
    EXPECT_FALSE(Visible("HitFlash"));
    EXPECT_FALSE(cam->gameObject().GetComponent<CameraController>()->shaking());
    EXPECT_EQ(Haptics().back(), "hit");

    gc().Endgame(true);
    Frames(2);
    EXPECT_TRUE(Feedback().confettiFlying());
    EXPECT_EQ(Label("GoldText"), "100");
    Seconds(1.1);
    EXPECT_TRUE(Feedback().coinsFlying());
    Seconds(1.2);
    EXPECT_TRUE(Feedback().coinsDone());
    EXPECT_EQ(Label("GoldText"), std::to_string(100 + gc().TotalGold()));
    Seconds(1.5);
    EXPECT_FALSE(Feedback().confettiFlying());
    Click("ClaimButton");
    Frames(2);
    EXPECT_EQ(Label("GoldText"), std::to_string(SavedStore().GetInt("Gold")));
}

// ---- the one-time hints ----

TEST_F(Feel, TheEnemyHintShowsOnTheFirstLevelWithAnEnemyOnceAndTheChargingMissileShowsItsLevel) {
    StartOnLevel(3);
    ASSERT_GT(Probe("enemies.alive").get<int>(), 0);
    Click("StartButton");
    EXPECT_TRUE(Visible("EnemyHint"));
    EXPECT_EQ(rt().prefs().GetInt("EnemyHintShown"), 1);

    // Hold to charge: the missile shows the level it would be cast with.
    const Vec2 charge{rt().screen().width * 0.2f, rt().screen().height * 0.7f};
    gc().Player()->water = 30;
    Finger().PointerDown(charge);
    Seconds(1.6);
    ASSERT_TRUE(gc().Player()->charging());
    EXPECT_TRUE(Visible("MissleLevelLabel"));
    const int level = static_cast<int>(std::floor(gc().Player()->WaterSpentOnAttack())) + 1;
    EXPECT_EQ(Label("MissleLevelLabelText"), "Lv " + std::to_string(level));
    Finger().PointerUp(charge);
    Frames(2);
    EXPECT_EQ(Haptics().back(), "launch");
    EXPECT_FALSE(Visible("MissleLevelLabel"));  // cast: the label goes
    Seconds(4.6);
    EXPECT_FALSE(Visible("EnemyHint"));

    // Not again after a restart of the scene, nor of the game.
    gc().RestartLevel(true);
    Frames(3);
    EXPECT_EQ(Probe("phase"), "Active");
    EXPECT_FALSE(Visible("EnemyHint"));
    rt().Quit();
    rt_.reset();
    Start();
    Click("StartButton");
    EXPECT_FALSE(Visible("EnemyHint"));
}

// ---- settings ----

TEST_F(Feel, TheVibrationSwitchIsSavedAndSilencesThePulses) {
    Start();
    Click("SettingsButton");
    EXPECT_TRUE(Visible("VibrationOffButton"));  // on by default: the button offers to turn it off
    EXPECT_FALSE(Visible("VibrationOnButton"));
    Click("VibrationOffButton");
    EXPECT_EQ(rt().prefs().GetInt("Vibration", -1), 0);
    EXPECT_TRUE(Visible("VibrationOnButton"));
    EXPECT_FALSE(rt().Service<rw::Haptics>().enabled);
    rt().Quit();
    rt_.reset();

    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 3);
        s.SetInt("MaxAvailableLevel", 3);
    });
    EXPECT_EQ(SavedStore().GetInt("Vibration", -1), 0);
    Click("StartButton");
    Report(RunEvents::Kind::Gate, "+3");
    EXPECT_TRUE(Haptics().empty());
    Click("PauseButton");
    Click("PauseMenuButton");
    Frames(2);
    Click("SettingsButton");
    Click("VibrationOnButton");
    EXPECT_EQ(rt().prefs().GetInt("Vibration", -1), 1);
    EXPECT_EQ(Haptics(), std::vector<std::string>{"switch"});
}

// ---- the farm's rings and the shop ----

TEST(FlowerRingDots, FillWithTheGrowthAndTheLastWaitsForTheBlossom) {
    struct Case {
        float fraction;
        int lit;
    };
    for (Case c : {Case{0, 0}, Case{-0.2f, 0}, Case{0.06f, 0}, Case{0.0625f, 1}, Case{0.5f, 8}, Case{0.99f, 15},
                   Case{1, 16}})
        EXPECT_EQ(FlowerRing::LitDots(c.fraction, 16), c.lit) << c.fraction;
}

TEST_F(Feel, TheRingUnderAFlowerFillsAsItGrows) {
    StartOnLevel(3, 0, [](PreferencesStore& s) { s.SetFloat("PlacementFlowerScale_12", 3.0f); });
    LayOutFarm();
    BeginWatering(20);
    Frames(1);
    FlowerRing* ring = At(12).gameObject().GetComponentInChildren<FlowerRing>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->litDots(), 8);  // halfway from 1 to 5
    At(12).SetScale(4.9f);
    Frames(1);
    EXPECT_EQ(ring->litDots(), 15);
    EXPECT_EQ(At(0).gameObject().GetComponentInChildren<FlowerRing>()->litDots(), 0);
}

TEST_F(Feel, TheShopGreysBuyWhenTheGoldIsShortAndNamesTheWaterBoughtForTheNextRun) {
    StartOnLevel(3, 0);
    const int price = [&] {
        Click("ShopButton");
        return scene().FindObjectOfType<ShopMenuController>()->waterAndFlowerPrices[0];
    }();
    ShopBuyLook& look = *scene().FindObjectOfType<ShopBuyLook>();
    Frames(1);
    EXPECT_TRUE(look.greyed());
    EXPECT_FALSE(Visible("ShopNextRunText"));
    Click("ShopBuyButton");  // still a button: the refusal sound plays
    EXPECT_EQ(SoundsPlayed("failedAction"), 1);

    rt().prefs().SetInt("Gold", 2 * price);
    Frames(1);
    EXPECT_FALSE(look.greyed());
    Click("ShopBuyButton");
    Click("ShopBuyButton");
    const int water = 2 * gc().waterPacketSize;
    EXPECT_EQ(Label("ShopNextRunText"), std::string("+").append(std::to_string(water)).append(" water next run"));
    EXPECT_TRUE(look.greyed());  // all spent
    EXPECT_EQ(ShopBuyLook::NextRunNote(0), "");
}

}  // namespace
}  // namespace rw
