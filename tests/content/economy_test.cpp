// The tuned economy in content/economy.json: complete, rising, and paced as
// docs/economy.md works it out.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/assets.h"
#include "content/economy.h"
#include "support/checks.h"

namespace rw {
namespace {

content::Economy Tuned() {
    test::LogCapture log;
    content::Economy e = content::LoadEconomy(content::Assets::ContentDir() + "/economy.json", 60, 9);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    return e;
}

TEST(Economy, EveryLevelPaysAndEveryKindCostsAndEarnsMoreThanTheOneBefore) {
    const content::Economy e = Tuned();
    ASSERT_EQ(e.levelWinGold.size(), 60u);
    ASSERT_EQ(e.flowerBlossomRewards.size(), 9u);
    ASSERT_EQ(e.waterAndFlowerPrices.size(), 10u);
    EXPECT_GT(e.levelWinGold.front(), 0);
    EXPECT_TRUE(std::is_sorted(e.levelWinGold.begin(), e.levelWinGold.end()));
    EXPECT_GT(e.flowerBlossomRewards.front(), e.initialFlowerBlossomReward);
    EXPECT_TRUE(std::adjacent_find(e.flowerBlossomRewards.begin(), e.flowerBlossomRewards.end(),
                                   std::greater_equal<>()) == e.flowerBlossomRewards.end());
    EXPECT_TRUE(std::adjacent_find(e.waterAndFlowerPrices.begin() + 1, e.waterAndFlowerPrices.end(),
                                   std::greater_equal<>()) == e.waterAndFlowerPrices.end());
}

// A player who reaches the farm with 45 + 3k water on level index k, aims at their
// best flower (40 % of the water, 15 % to each of four neighbours), and buys the next
// kind as soon as the gold allows. Returns the level index at which each kind is bought.
std::vector<int> BuyingLevels(const content::Economy& e) {
    std::vector<int> planted, boughtAt;
    double gold = 0;
    for (int k = 0; k < 60; ++k) {
        std::vector<int> best = planted;
        std::sort(best.rbegin(), best.rend());
        best.resize(5, e.initialFlowerBlossomReward);
        const double blossoms = (45.0 + 3.0 * k) / 20.0;
        gold += e.levelWinGold[k] + blossoms * (0.4 * best[0] + 0.15 * (best[1] + best[2] + best[3] + best[4]));
        while (planted.size() < 9 && gold >= e.waterAndFlowerPrices[planted.size() + 1]) {
            gold -= e.waterAndFlowerPrices[planted.size() + 1];
            planted.push_back(e.flowerBlossomRewards[planted.size()]);
            boughtAt.push_back(k);
        }
    }
    return boughtAt;
}

TEST(Economy, TheFirstFlowerComesAfterAFewLevelsAndTheDearestLate) {
    const std::vector<int> at = BuyingLevels(Tuned());
    ASSERT_EQ(at.size(), 9u) << "the dearest flower is never bought";
    EXPECT_GE(at.front(), 2);  // not at once
    EXPECT_LE(at.front(), 4);  // within the first five wins
    EXPECT_GE(at.back(), 40);
    EXPECT_LE(at.back(), 55);
}

}  // namespace
}  // namespace rw
