// What carries from one launch of the game to the next besides the progress: water
// packets bought and not yet taken into a run.
#include <gtest/gtest.h>

#include "player/player_controller.h"
#include "support/game_fixture.h"

namespace rw {
namespace {

using test::GameFixture;
using NextRun = GameFixture;

TEST_F(NextRun, BoughtPacketsSurviveARestartOfTheGameAndTheRunThatUsesThemClearsThem) {
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 2);
        s.SetInt("MaxAvailableLevel", 2);
    });
    const int packet = gc().waterPacketSize;
    gc().WaterPacketBought();
    gc().WaterPacketBought();
    rt().Quit();  // saves, as the platform's quit does
    rt_.reset();

    Start();
    EXPECT_EQ(gc().water, 10 + 2 * packet);
    EXPECT_EQ(gc().Player()->water, 10 + 2 * packet);
    EXPECT_EQ(gc().PacketsForNextRun(), 2);
    // The level menu's rebuild keeps them too.
    gc().ResetLevelAndCharacter();
    Frames(2);
    EXPECT_EQ(gc().Player()->water, 10 + 2 * packet);

    Click("StartButton");
    EXPECT_EQ(Probe("phase"), "Active");
    EXPECT_EQ(gc().PacketsForNextRun(), 0);
    // Lost or won, the run took them: the next scene starts with the plain water.
    gc().Endgame(false);
    Seconds(1.2);
    Click("ClaimButton");
    Frames(2);
    EXPECT_EQ(gc().water, 10);
    EXPECT_EQ(SavedStore().GetInt("WaterPacketsNextRun", -1), 0);
}

TEST_F(NextRun, ADamagedPacketCountStartsWithThePlainWater) {
    for (int stored : {-3, 2000000000}) {
        SCOPED_TRACE(stored);
        rt_.reset();
        Start([stored](PreferencesStore& s) { s.SetInt("WaterPacketsNextRun", stored); });
        EXPECT_EQ(gc().water, 10);
        EXPECT_EQ(gc().PacketsForNextRun(), 0);
    }
}

}  // namespace
}  // namespace rw
