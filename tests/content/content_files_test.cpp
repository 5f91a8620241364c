#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/assets.h"
#include "content/economy.h"
#include "content/themes.h"
#include "game/game_controller.h"
#include "support/checks.h"

namespace rw::content {
namespace {

TEST(ContentFiles, TheShippedThemesAndEconomyReadWhole) {
    std::string error;
    std::ifstream t(Assets::ContentDir() + "/themes.json");
    std::stringstream ts;
    ts << t.rdbuf();
    auto themes = ParseThemes(ts.str(), error);
    EXPECT_GE(themes.size(), 5u) << error;
    std::ifstream e(Assets::ContentDir() + "/economy.json");
    std::stringstream es;
    es << e.rdbuf();
    Economy econ = ParseEconomy(es.str(), GameController::NUMBER_OF_LEVELS, GameController::NUMBER_OF_FLOWERS, error);
    EXPECT_EQ(econ.levelWinGold.size(), 60u) << error;
    EXPECT_EQ(econ.flowerBlossomRewards.size(), 9u);
    EXPECT_EQ(econ.waterAndFlowerPrices.size(), 10u);
}

TEST(ContentFiles, BadFilesAreNamedAndReplacedByBuiltInValues) {
    std::string error;
    EXPECT_TRUE(ParseThemes("{\"version\": 1, \"themes\": []}", error).empty());
    EXPECT_NE(error.find("at least one theme"), std::string::npos);
    EXPECT_TRUE(ParseThemes(R"({"version": 1, "themes": [{"name": "x", "path": [2, 0, 0]}]})", error).empty());
    EXPECT_NE(error.find("themes[0]: \"path\""), std::string::npos) << error;
    Economy e = ParseEconomy(R"({"version": 1, "LevelWinGold": [1, 2]})", 60, 9, error);
    EXPECT_TRUE(e.levelWinGold.empty());
    EXPECT_NE(error.find("2 entries, not 60"), std::string::npos) << error;

    test::LogCapture log;
    EXPECT_EQ(LoadThemes("/nonexistent/themes.json").size(), 1u);
    Economy fallback = LoadEconomy("/nonexistent/economy.json", 60, 9);
    EXPECT_EQ(fallback.levelWinGold.size(), 60u);
    EXPECT_EQ(fallback.waterAndFlowerPrices.size(), 10u);
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
}  // namespace rw::content
