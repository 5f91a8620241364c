// The typical level, from the menu to the reload, through the real input path: level
// index 3 with 120 gold, run by the bot (it shoots the skeleton) to the end point with
// 64 water, the beam held on the middle of the farm until the water is spent, the
// result panel, the claim.
#include <gtest/gtest.h>

#include <cmath>

#include "app/run_bot.h"
#include "game/game_controller.h"
#include "platform/input/input.h"
#include "player/player_controller.h"
#include "support/farm_fixture.h"

namespace rw {
namespace {

using TypicalLevel = test::FarmFixture;

TEST_F(TypicalLevel, SixtyFourWaterAreSpentInAboutFourSecondsAndTheClaimBanksEverything) {
    StartOnLevel(3, 120);
    EXPECT_EQ(Label("GoldText"), "120");
    Click("StartButton");
    EXPECT_EQ(Probe("phase"), "Active");

    // The run, topped up to 64 water a few steps before the end point, past everything
    // that adds or takes water.
    app::RunBot bot(rt());
    GameObject* end = scene().FindWithTag(GameController::ENPOINT_TAG);
    ASSERT_NE(end, nullptr);
    bool toppedUp = false;
    for (int frame = 0; frame < 60 * 60 && Probe("phase") == "Active"; ++frame) {
        PlayerController* p = gc().Player();
        if (!toppedUp && glm::distance(p->gameObject().position(), end->position()) < 3) {
            p->water = 64;
            toppedUp = true;
        }
        bot.BeforeFrame();
        Frames(1);
    }
    ASSERT_TRUE(toppedUp);
    bot.paused = true;  // it lets go of the steering press
    bot.BeforeFrame();
    Frames(1);
    EXPECT_EQ(Probe("phase"), "Watering");
    EXPECT_GE(Probe("enemies.dead").get<int>(), 1);  // the skeleton was shot on the way
    EXPECT_TRUE(Probe("beam.active").get<bool>());
    EXPECT_TRUE(Visible("Farm"));
    Seconds(6);  // the camera glides to the farm
    EXPECT_EQ(Probe("beam.water"), 64);

    // Hold the beam on the middle of the screen until the level ends.
    ScriptedInput finger(rt().Service<Input>());
    finger.PointerDown(ScreenCentre());
    double held = 0;
    float refunds = 0;
    while (Probe("phase") == "Watering" && held < 10) {
        const float before = Beam()->water;
        Frames(1);
        held += kDt;
        if (WaterBeam* b = Beam()) refunds += std::max(0.0f, b->water - (before - b->WaterDose()));
    }
    finger.PointerUp(ScreenCentre());
    ASSERT_EQ(Probe("phase"), "End");
    // 0.8 s from 64 to 32, 0.8 to 16, 0.6 to 10 and 2 to 0; water given back by
    // blossoms is spent at the end, at 5 a second at most.
    EXPECT_GE(held, 4.1);
    EXPECT_LE(held, 4.25 + refunds / 5);
    std::printf("held %.3f s, %.2f water given back\n", held, refunds);

    // The panel's figures add up; the level is unlocked at once.
    const int flowerGold = gc().FlowerGold();
    const int levelGold = gc().LevelWinGold[3];
    EXPECT_GE(flowerGold, gc().InitialFlowerBlossomReward);  // the middle flower blossomed
    EXPECT_EQ(flowerGold % gc().InitialFlowerBlossomReward, 0);
    EXPECT_EQ(Label("SessionGoldText"), std::to_string(flowerGold));
    EXPECT_EQ(Label("LevelCompletedGoldText"), std::to_string(levelGold));
    EXPECT_EQ(Label("TotalGoldText"), std::to_string(flowerGold + levelGold));
    EXPECT_TRUE(Visible("WinRibbon"));
    EXPECT_EQ(rt().prefs().GetInt("CurrentLevel"), 4);
    EXPECT_EQ(rt().prefs().GetInt("MaxAvailableLevel"), 4);

    // The water went where the finger was: the middle flower and its neighbours grew.
    const nlohmann::json growth = Probe("flowers.growth");
    ASSERT_EQ(growth.size(), 25u);
    for (int tile : {7, 11, 13, 17}) EXPECT_GT(growth[tile].get<float>(), 2.5f) << tile;
    EXPECT_EQ(growth[0].get<float>(), 1.0f);

    Seconds(1);  // the panel has grown in
    Click("ClaimButton");
    Frames(1);  // the scene loads again
    EXPECT_EQ(Probe("phase"), "Menu");
    EXPECT_EQ(Label("GoldText"), std::to_string(120 + flowerGold + levelGold));
    EXPECT_EQ(Label("LevelNameText"), "Level 5");
    PreferencesStore saved = SavedStore();
    EXPECT_EQ(saved.GetInt("Gold"), 120 + flowerGold + levelGold);
    EXPECT_EQ(saved.GetInt("CurrentLevel"), 4);
    for (int i = 0; i < kTiles; ++i)
        EXPECT_FLOAT_EQ(saved.GetFloat("PlacementFlowerScale_" + std::to_string(i), -1), growth[i].get<float>()) << i;
    // The next run lays the same growth out.
    EXPECT_EQ(Probe("flowers.growth"), growth);
}

}  // namespace
}  // namespace rw
