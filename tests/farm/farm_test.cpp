// The farm's grid, the sharing of a dose, growth and blossoms, on the real main scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "farm/farm.h"
#include "platform/render/particles.h"
#include "support/checks.h"
#include "support/farm_fixture.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::FarmFixture;
using Farm_ = FarmFixture;

TEST_F(Farm_, AnEmptyStoreLaysOutTwentyFiveInitialFlowersOnTheirTiles) {
    Start();
    LayOutFarm();
    for (int i = 0; i < kTiles; ++i) {
        SCOPED_TRACE(i);
        Flower& f = At(i);
        EXPECT_EQ(f.FlowerIndex, -1);
        EXPECT_EQ(f.GrowthScale, 1.0f);
        EXPECT_EQ(f.flowerMesh->localScale(), Vec3(1));
        EXPECT_EQ(f.I, i / 5);
        EXPECT_EQ(f.J, i % 5);
        EXPECT_EQ(f.gameObject().parent(), &gc().farm->gameObject());
        EXPECT_EQ(f.gameObject().localPosition(), GameController::GetFarmPlacement(i));
        EXPECT_TRUE(f.gameObject().CompareTag(Flower::FLOWER_TAG));
    }
}

TEST_F(Farm_, TilesLieTwoApartByRowAndColumn) {
    struct Case {
        int tile, row, column;
        Vec3 position;
    };
    for (Case c : {Case{0, 0, 0, {-4, 0, -4}}, Case{4, 0, 4, {-4, 0, 4}}, Case{7, 1, 2, {-2, 0, 0}},
                   Case{12, 2, 2, {0, 0, 0}}, Case{20, 4, 0, {4, 0, -4}}, Case{24, 4, 4, {4, 0, 4}}}) {
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(GameController::GetFarmPlacement(c.tile), c.position);
        EXPECT_EQ(GameController::GetFarmPlacementIndex(c.tile), std::make_pair(c.row, c.column));
    }
}

TEST_F(Farm_, NeighboursAreTheTilesAboveBelowLeftAndRightInThatOrder) {
    Start();
    LayOutFarm();
    EXPECT_EQ(Neighbours(0), (std::vector<int>{5, 1}));
    EXPECT_EQ(Neighbours(12), (std::vector<int>{7, 17, 11, 13}));
    EXPECT_EQ(Neighbours(2), (std::vector<int>{7, 1, 3}));
    EXPECT_EQ(Neighbours(24), (std::vector<int>{19, 23}));
    EXPECT_EQ(Neighbours(14), (std::vector<int>{9, 19, 13}));
}

TEST_F(Farm_, StoredKindsAndGrowthArePlantedAndABadKindFallsBackToTheInitialFlower) {
    test::LogCapture log;
    StartOnLevel(1, 0, [](PreferencesStore& s) {
        s.SetInt("PlacementFlowerIndex_7", 4);
        s.SetFloat("PlacementFlowerScale_7", 2.5f);
        s.SetInt("PlacementFlowerIndex_8", 8);
        s.SetInt("PlacementFlowerIndex_9", 31);  // only a damaged store holds this
    });
    LayOutFarm();
    Flower& f = At(7);
    EXPECT_EQ(f.FlowerIndex, 4);
    EXPECT_EQ(f.gameObject().name(), "Lavender");
    EXPECT_EQ(f.gameObject().localPosition(), Vec3(-2, 0, 0));
    EXPECT_EQ(f.I, 1);
    EXPECT_EQ(f.J, 2);
    EXPECT_EQ(f.GrowthScale, 2.5f);
    EXPECT_EQ(f.flowerMesh->localScale(), Vec3(2.5f));
    EXPECT_EQ(At(8).FlowerIndex, 8);
    EXPECT_EQ(At(9).FlowerIndex, -1);
    EXPECT_TRUE(log.Has("tile 9"));
}

TEST_F(Farm_, TheFarmWaitsAheadOfTheLevelsEndAndFollowsANewLevel) {
    auto expectAhead = [&] {
        GameObject* end = scene().FindWithTag(GameController::ENPOINT_TAG);
        ASSERT_NE(end, nullptr);
        Vec3 ahead = end->forward();
        ahead.y = 0;
        const Vec3 farm = gc().farm->gameObject().position();
        test::ExpectNear(farm, end->position() + glm::normalize(ahead) * 17.0f - Vec3(0, 0.3f, 0), 1e-3f);
        test::ExpectNear(scene().Find("FarmCameraPoint")->position(), farm + content::FarmCameraOffset(), 1e-3f);
    };
    StartOnLevel(2, 0, [](PreferencesStore& s) { s.SetInt("MaxAvailableLevel", 9); });
    expectAhead();
    const Vec3 before = gc().farm->gameObject().position();
    rt().prefs().SetInt("CurrentLevel", 9);
    gc().ResetLevelAndCharacter();
    Frames(2);
    expectAhead();
    EXPECT_NE(gc().farm->gameObject().position(), before);
    // Once the watering has begun it stays put.
    Click("StartButton");
    BeginWatering(5);
    const Vec3 watering = gc().farm->gameObject().position();
    Frames(5);
    EXPECT_EQ(gc().farm->gameObject().position(), watering);
}

TEST_F(Farm_, TheFarmTurnsTenDegreesASecondWhateverTheFrameRate) {
    for (double dt : {1.0 / 60.0, 1.0 / 25.0}) {
        test::TestRuntime t([](Scene& s) { s.CreateObject("Farm").AddComponent<Farm>(); });
        GameObject& farm = *t.scene().Find("Farm");
        t.Frames(static_cast<int>(std::lround(3 / dt)), dt);
        EXPECT_NEAR(farm.localEulerAngles().y, 30.0f, 0.01f) << dt;
        EXPECT_NEAR(farm.localEulerAngles().x, 0.0f, 0.01f);
    }
}

// Tile hit, its share, and the tiles that get a neighbour's share.
struct ShareCase {
    const char* where;
    int tile;
    float share;
    std::vector<int> neighbours;
};

TEST_F(Farm_, ADoseIsSharedBetweenTheFlowerHitAndItsNeighboursOnly) {
    StartOnLevel(1);
    LayOutFarm();
    BeginWatering(0);
    const float dose = 2;
    for (const ShareCase& c : {ShareCase{"corner", 0, 0.7f, {5, 1}}, ShareCase{"edge", 2, 0.55f, {7, 1, 3}},
                               ShareCase{"inner", 12, 0.4f, {7, 17, 11, 13}}}) {
        SCOPED_TRACE(c.where);
        const std::vector<float> before = Growth();
        gc().FlowerWatered(At(c.tile), dose);
        Frames(1);  // the flowers apply it in their late frame tick
        const std::vector<float> after = Growth();
        float total = 0;
        for (int i = 0; i < kTiles; ++i) {
            const float water = (after[i] - before[i]) / 0.2f;
            total += water;
            const bool neighbour = std::find(c.neighbours.begin(), c.neighbours.end(), i) != c.neighbours.end();
            const float want = i == c.tile ? c.share * dose : neighbour ? 0.15f * dose : 0.0f;
            EXPECT_NEAR(water, want, 1e-4f) << "tile " << i;
        }
        EXPECT_NEAR(total, dose, 1e-4f);
    }
    // A frame without water changes nothing.
    const std::vector<float> before = Growth();
    Frames(3);
    EXPECT_EQ(Growth(), before);
}

TEST_F(Farm_, ADoseWorthWholeBlossomsCountsThemAtOnceAndTheRestGrows) {
    StartOnLevel(1);
    LayOutFarm();
    BeginWatering(10);
    const int reward = gc().InitialFlowerBlossomReward;
    ASSERT_GT(reward, 0);
    Flower& f = At(6);

    f.Water(45);  // two blossoms' worth (20 each) and 5 to grow on
    Frames(1);
    EXPECT_EQ(gc().FlowerGold(), 2 * reward);
    EXPECT_NEAR(f.GrowthScale, 2.0f, 1e-5f);
    EXPECT_EQ(f.flowerMesh->localScale(), Vec3(f.GrowthScale));

    // From 4.2 the same dose blossoms a third time and gives back what it did not need.
    f.SetScale(4.2f);
    const float waterBefore = Beam()->water;
    f.Water(45);
    Frames(1);
    EXPECT_EQ(gc().FlowerGold(), 5 * reward);
    EXPECT_EQ(f.GrowthScale, 1.0f);
    EXPECT_NEAR(Beam()->water - waterBefore, 1.0f, 1e-4f);  // 5.2 - 5 is 1 water's growth
}

TEST_F(Farm_, ReachingExactlyTheMaximumBlossoms) {
    StartOnLevel(1);
    LayOutFarm();
    BeginWatering(10);
    Flower& f = At(3);
    f.SetScale(4.5f);
    f.Water(2.5f);  // exactly 0.5 of growth
    Frames(1);
    EXPECT_EQ(f.GrowthScale, 1.0f);
    EXPECT_EQ(gc().FlowerGold(), gc().InitialFlowerBlossomReward);
    EXPECT_FLOAT_EQ(Beam()->water, 10.0f);  // nothing over to give back
}

TEST_F(Farm_, EachKindEarnsItsOwnReward) {
    StartOnLevel(1, 0, [](PreferencesStore& s) {
        s.SetInt("PlacementFlowerIndex_0", 2);
        s.SetInt("PlacementFlowerIndex_24", 8);
    });
    LayOutFarm();
    BeginWatering(10);
    At(0).Water(20);
    At(24).Water(20);
    At(12).Water(20);
    Frames(1);
    EXPECT_EQ(gc().FlowerGold(),
              gc().FlowerBlossomRewards[2] + gc().FlowerBlossomRewards[8] + gc().InitialFlowerBlossomReward);
}

TEST_F(Farm_, BlossomsBurstUnderTheirOwnCooldownAndShareOneSound) {
    StartOnLevel(1);
    LayOutFarm();
    BeginWatering(10);
    auto burst = [&](int tile) { return At(tile).BlossomPS->particleCount() > 0; };
    const int soundsBefore = SoundsPlayed("blossom");
    At(0).Water(20);
    At(4).Water(20);
    Frames(2);  // the bursts are born in the particles' next step
    EXPECT_TRUE(burst(0));
    EXPECT_TRUE(burst(4));
    EXPECT_EQ(SoundsPlayed("blossom"), soundsBefore + 1);  // the audio player's cooldown is shared

    // 0.1 s later the same flower blossoms again: no new burst, no sound.
    Seconds(0.05);
    At(0).BlossomPS->Clear();
    At(0).Water(20);
    Frames(2);
    EXPECT_FALSE(burst(0));
    EXPECT_EQ(SoundsPlayed("blossom"), soundsBefore + 1);
    // Past its 0.25 s it bursts and sounds again.
    Seconds(0.3);
    At(0).Water(20);
    Frames(2);
    EXPECT_TRUE(burst(0));
    EXPECT_EQ(SoundsPlayed("blossom"), soundsBefore + 2);
}

// A damaged or edited store may hold any growth: the farm plants it within what a
// flower can reach, so one watering pays at most a blossom for it and gives back no
// water beyond the maximum (a scale of 1e15 used to keep the watering going for ever).
TEST_F(Farm_, AStoredGrowthIsLimitedToWhatAFlowerCanReach) {
    for (float stored : {1e6f, 1e10f, 1e15f, 3e38f, -1e6f, 0.0f}) {
        SCOPED_TRACE(stored);
        StartOnLevel(1, 0, [=](PreferencesStore& s) { s.SetFloat("PlacementFlowerScale_7", stored); });
        LayOutFarm();
        Flower& f = At(7);
        EXPECT_GE(f.GrowthScale, 1.0f);
        EXPECT_LE(f.GrowthScale, f.MaxGrowthScale);
        BeginWatering(10);
        f.Water(1);
        Frames(1);
        EXPECT_LE(gc().FlowerGold(), gc().InitialFlowerBlossomReward);
        EXPECT_LE(Beam()->water, 11.0f);  // at most the dose itself comes back
    }
}

// A dose no watering can give (set by hand) still counts whole blossoms into gold
// that saturates, with no conversion out of range on the way.
TEST_F(Farm_, AnEnormousDoseSaturatesTheFlowerGold) {
    StartOnLevel(1);
    LayOutFarm();
    BeginWatering(10);
    At(4).Water(1e30f);
    Frames(1);
    EXPECT_EQ(gc().FlowerGold(), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace rw
