#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>


#include "level/level_data.h"
#include "level/level_builder.h"
#include "platform/path/spline.h"
#include "player/player_controller.h"
#include "rules/charge.h"
#include "support/content_files.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

TEST(LevelBuilder, TheSameSeedWritesTheSameLevelsAndAnotherSeedOthers) {
    LevelBuilder a, b, c;
    c.seed = a.seed + 1;
    auto la = a.BuildAll(60), lb = b.BuildAll(60), lc = c.BuildAll(60);
    int differ = 0;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(SerializeLevel(la[i]), SerializeLevel(lb[i])) << i;
        differ += SerializeLevel(la[i]) != SerializeLevel(lc[i]);
    }
    EXPECT_GT(differ, 50);
}

// The level files the game ships are the builder's, for its own seed: rebuilding
// them changes nothing.
TEST(LevelBuilder, TheShippedLevelFilesAreTheBuildersOwn) {
    LevelBuilder builder;
    for (int i = 0; i < 60; ++i) {
        builder.currentLevelIndex = i;
        const std::string name = test::LevelFile(i);
        std::optional<std::string> text = test::ReadContent(name);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(*text, SerializeLevel(builder.Build())) << name << ": run levelgen";
    }
}

// Room to play: an enemy comes far enough after the gate before it for a missile strong
// enough for it to be charged in between, and never on top of a gate pair, an orc
// all along its run.
TEST(LevelBuilder, EveryEnemyLeavesRoomToChargeAndStaysClearOfTheGates) {
    test::TestRuntime t;
    Spline& spline = t.scene().CreateObject("path").AddComponent<Spline>();
    for (const LevelData& l : LevelBuilder{}.BuildAll(60)) {
        SCOPED_TRACE(l.name);
        spline.SetPoints(l.path);
        const float length = spline.Length();
        for (const EnemyData& e : l.enemies) {
            const float reach = (e.kind == EnemyKind::Orc ? e.stretch : 0) + 2.5f;
            float gateBefore = 0;
            for (const GatePairData& g : l.gates) {
                EXPECT_GT(std::fabs(g.at - e.at) * length, reach) << EnemyKindName(e.kind);
                if (g.at < e.at) gateBefore = std::max(gateBefore, g.at);
            }
            const float charge = 1 + rules::SecondsToSpend(static_cast<float>(e.level - 1));
            const float approach = e.kind == EnemyKind::Orc ? e.speed : 0;
            EXPECT_GT((e.at - gateBefore) * length, (l.rig.speed + approach) * charge)
                << EnemyKindName(e.kind) << " of level " << e.level;
        }
    }
}

TEST(LevelBuilder, LevelsStayWithinTheAuthoringBounds) {
    test::TestRuntime t;
    Spline& spline = t.scene().CreateObject("path").AddComponent<Spline>();
    bool kinds[4] = {};
    for (const LevelData& l : LevelBuilder{}.BuildAll(60)) {
        SCOPED_TRACE(l.name);
        // It reads back as a valid level file.
        ASSERT_TRUE(ParseLevel(SerializeLevel(l), l.name).level);
        spline.SetPoints(l.path);
        EXPECT_GE(spline.Length(), LevelBuilder::SPLINE_LENGTH_MIN - 1);
        EXPECT_LE(spline.Length(), LevelBuilder::SPLINE_LENGTH_MAX + 1);
        for (auto& g : l.gates) {
            EXPECT_GE(g.at, LevelBuilder::FOLLOWER_POSITION_MIN);
            EXPECT_LE(g.at, LevelBuilder::FOLLOWER_POSITION_MAX);
        }
        for (auto& e : l.enemies) {
            EXPECT_GE(e.at, LevelBuilder::FOLLOWER_POSITION_MIN);
            EXPECT_LE(e.at, LevelBuilder::FOLLOWER_POSITION_MAX);
            EXPECT_GE(e.startLambda, LevelBuilder::LAMBDA_MIN);
            EXPECT_LE(e.startLambda, LevelBuilder::LAMBDA_MAX);
            kinds[static_cast<int>(e.kind)] = true;
        }
        for (auto& d : l.droplets)
            for (float f : d.lambdas) {
                EXPECT_GE(f, LevelBuilder::LAMBDA_MIN);
                EXPECT_LE(f, LevelBuilder::LAMBDA_MAX);
            }
    }
    for (bool k : kinds) EXPECT_TRUE(k);
}

TEST(LevelBuilder, TeachingLevelsBringOneNewThingAtATime) {
    auto levels = LevelBuilder{}.BuildAll(9);
    EXPECT_TRUE(levels[0].gates.empty());
    EXPECT_TRUE(levels[0].enemies.empty());
    EXPECT_FALSE(levels[1].gates.empty());
    EXPECT_TRUE(levels[1].enemies.empty());
    const EnemyKind firsts[] = {EnemyKind::Skeleton, EnemyKind::Orc,
                                         EnemyKind::Bat, EnemyKind::Dragon};
    const int at[] = {3, 4, 6, 8};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(levels[at[k]].enemies.size(), 1u);
        EXPECT_EQ(levels[at[k]].enemies[0].kind, firsts[k]);
    }
    // After them, a sawtooth: each peak above the last, an easier level after each.
    for (int peak = 11; peak + 4 < 60; peak += 4) {
        EXPECT_GT(LevelBuilder::Difficulty(peak + 4), LevelBuilder::Difficulty(peak));
        EXPECT_LT(LevelBuilder::Difficulty(peak + 1), LevelBuilder::Difficulty(peak));
    }
}

TEST(LevelBuilder, TheShippedLevelsAskInASawtoothThatRises) {
    // What each level asks of a careful player, read from the files themselves.
    std::vector<float> ask;
    for (int i = 0; i < 60; ++i) ask.push_back(LevelBuilder::Challenge(test::LoadContentLevel(test::LevelFile(i))));
    for (int i = 0; i < 9; ++i) EXPECT_LE(ask[i], 0.35f) << "teaching level " << i;
    // Cycles of four from level 9: two steps up to the peak, each peak above the one
    // before, then an easy level that asks less than half of its peak.
    std::vector<float> peaks;
    for (int start = 9; start + 2 < 60; start += 4) {
        const int peak = start + 2;
        EXPECT_LT(ask[start], ask[peak]) << "cycle at " << start;
        EXPECT_LT(ask[start + 1], ask[peak]) << "cycle at " << start;
        if (peak + 1 < 60) {
            EXPECT_LT(ask[peak + 1], 0.5f * ask[peak]) << "after peak " << peak;
        }
        if (!peaks.empty()) {
            EXPECT_GT(ask[peak], peaks.back()) << "peak " << peak;
        }
        peaks.push_back(ask[peak]);
    }
    EXPECT_GT(peaks.back(), peaks.front() + 0.1f);
}

}  // namespace
}  // namespace rw
