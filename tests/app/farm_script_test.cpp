// The farm's and the shop's probes in a scripted run of the real executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/run_exe.h"

namespace rw {
namespace {

// Plays a script through the real executable without a window and reads its output back as one
// JSON value per line. Each print step gives one line, so the values checked follow a purchase
// from choosing a tile, through confirming, back to choosing an item. The second half writes two
// faulty set steps over the same script file and expects exit code 2 with a single line of output.
TEST(FarmScript, AFlowerBoughtAndPlantedInAScriptShowsInTheProbes) {
    const std::string prefs = test::TempPath("farm-script-prefs.json"), script = test::TempPath("farm-script.json");
    // A store left by an earlier run could bring its own gold or flowers into this one. If there
    // is no such file, the failed removal is ignored.
    std::remove(prefs.c_str());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the executable opens it.
    std::ofstream(script) << R"({"steps": [
        {"set": {"prefs.Gold": 500}},
        {"click": "ShopButton"}, {"click": "ShopRightArrow"}, {"click": "ShopBuyButton"},
        {"print": ["shop.state", "shop.item", "ui.ShopGoldText.text", "beam.active"]},
        {"pointer": "down", "x": 270, "y": 585}, {"frames": 1}, {"pointer": "up", "x": 270, "y": 585}, {"frames": 1},
        {"print": ["shop.state"]},
        {"click": "ShopConfirmButton"},
        {"print": ["shop.state", "flowers.kind", "flowers.growth"]},
        {"set": {"beam.water": 12.5}}, {"print": ["beam.water"]}
    ]})";
    auto run = test::RunRainwand("--headless --seed 2 --prefs " + test::ShellQuote(prefs) + " --script " + test::ShellQuote(script));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::istringstream lines(run.out);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(lines, l);) out.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(out.size(), 4u) << run.out;
    EXPECT_EQ(out[0]["shop.state"], "ChooseTile");
    EXPECT_EQ(out[0]["shop.item"], 1);
    EXPECT_EQ(out[0]["beam.active"], false);
    EXPECT_EQ(out[1]["shop.state"], "Confirm");
    EXPECT_EQ(out[2]["shop.state"], "ChooseFlowerOrWater");
    const auto& kinds = out[2]["flowers.kind"];
    ASSERT_EQ(kinds.size(), 25u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0), 1);  // item 1 is kind 0, on the tile tapped
    // 1 + 24 accounts for all 25 tiles, so no tile holds a third value.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), -1), 24);
    EXPECT_EQ(out[2]["flowers.growth"].size(), 25u);
    EXPECT_EQ(out[3]["beam.water"], 12.5);

    // A bad value and a read-only probe are bad scripts, named in one line.
    for (const char* set : {R"({"beam.water": "lots"})", R"({"shop.state": "Confirm"})"}) {
        std::ofstream(script) << R"({"steps": [{"set": )" << set << "}]}";
        auto bad = test::RunRainwand("--headless --prefs " + test::ShellQuote(prefs) + " --script " + test::ShellQuote(script), true);
        EXPECT_EQ(bad.exitCode, 2) << set;
        EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << bad.out;
    }
}

}  // namespace
}  // namespace rw
