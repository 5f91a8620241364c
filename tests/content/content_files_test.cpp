/*
 * Feeds theme and economy JSON to the readers and checks both what comes back and what is said
 * about it. The Parse functions take text and a caller's error string: refused text gives an empty
 * result and a message naming the fault. The Load functions take a path and put built-in values in
 * place of a file they cannot read, logging a line for it. The shipped files are read from the
 * content folder and checked by their sizes.
 */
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
    // Ten prices go with nine flower rewards because entry 0 is not a flower's: flower i costs
    // entry i + 1.
    EXPECT_EQ(econ.waterAndFlowerPrices.size(), 10u);
}

TEST(ContentFiles, BadFilesAreNamedAndReplacedByBuiltInValues) {
    std::string error;
    EXPECT_TRUE(ParseThemes("{\"version\": 1, \"themes\": []}", error).empty());
    EXPECT_NE(error.find("at least one theme"), std::string::npos);
    EXPECT_TRUE(ParseThemes(R"({"version": 1, "themes": [{"name": "x", "path": [2, 0, 0]}]})", error).empty());
    EXPECT_NE(error.find("themes[0]: \"path\""), std::string::npos) << error;
    // Two entries where 60 levels are asked for: the list is dropped whole, not padded, and the
    // message gives both counts.
    Economy e = ParseEconomy(R"({"version": 1, "LevelWinGold": [1, 2]})", 60, 9, error);
    EXPECT_TRUE(e.levelWinGold.empty());
    EXPECT_NE(error.find("2 entries, not 60"), std::string::npos) << error;

    // The capture must exist before the loads below, since their log lines are counted at the end:
    // two failed loads, two lines.
    test::LogCapture log;
    EXPECT_EQ(LoadThemes("/nonexistent/themes.json").size(), 1u);
    Economy fallback = LoadEconomy("/nonexistent/economy.json", 60, 9);
    EXPECT_EQ(fallback.levelWinGold.size(), 60u);
    EXPECT_EQ(fallback.waterAndFlowerPrices.size(), 10u);
    EXPECT_EQ(log.lines.size(), 2u);
}

// A version or a weight is a whole number: a float is refused, never converted (a
// huge one used to be an undefined conversion, a fraction was rounded into a pass).
TEST(ContentFiles, VersionsAndWeightsAreWholeNumbersAndDepthIsLimited) {
    std::string error;
    // Left without its closing brace, so that a case can append a weight before closing the
    // object.
    const std::string theme = R"({"name": "x", "path": [0,0,0], "pathStripe": [0,0,0], "foundation": [0,0,0],
        "light": [0,0,0], "fog": [0,0,0], "skyTop": [0,0,0], "skyHorizon": [0,0,0], "skyBottom": [0,0,0], "ground": [0,0,0])";
    // The same theme with version 1 and no weight passes, so the version and weight cases below
    // can only fail for the one thing each changes.
    EXPECT_EQ(ParseThemes(R"({"version": 1, "themes": [)" + theme + "}]}", error).size(), 1u) << error;
    const struct {
        std::string themes;
        const char* mentions;
    } cases[] = {
        {R"({"version": 1e300, "themes": [)" + theme + "}]}", "unknown version"},
        {R"({"version": 1.0, "themes": [)" + theme + "}]}", "unknown version"},
        {R"({"version": 1, "themes": [)" + theme + R"(, "weight": 1e300}]})", "\"weight\" is not a whole number"},
        {R"({"version": 1, "themes": [)" + theme + R"(, "weight": 2.5}]})", "\"weight\" is not a whole number"},
        {std::string(5000, '[') + std::string(5000, ']'), "nested deeper than 64"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or a message left by the one before could satisfy the search.
        error.clear();
        EXPECT_TRUE(ParseThemes(c.themes, error).empty());
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    for (const char* text : {R"({"version": 1e300})", R"({"version": 1.0})"}) {
        error.clear();
        EXPECT_TRUE(ParseEconomy(text, 60, 9, error).levelWinGold.empty());
        EXPECT_NE(error.find("unknown version"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace rw::content
