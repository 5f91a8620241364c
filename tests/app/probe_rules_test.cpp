// The game's rules as a script sees them through the probes and steps, in runs of the
// real executable: missiles, enemy sizes, the result panel, gates, the camera, the
// settings' sliders, the social SDK's cover and the shop's preview.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/script_run.h"

namespace rw {
namespace {

using nlohmann::json;

double Length(const json& v) { return std::sqrt(v[0].get<double>() * v[0].get<double>() + v[1].get<double>() * v[1].get<double>() + v[2].get<double>() * v[2].get<double>()); }

void ExpectUniform(const json& scale, double value, double tolerance, const std::string& what) {
    ASSERT_TRUE(scale.is_array() && scale.size() == 3) << what << ": " << scale;
    for (const json& s : scale) EXPECT_NEAR(s.get<double>(), value, tolerance) << what << ": " << scale;
}

// Level 1 has no tutorial: the run starts at the press of the start button.
constexpr const char* kLevelOne = R"({"set": {"prefs.CurrentLevel": 1, "prefs.MaxAvailableLevel": 1}})";

// The missile grows with its charge, scale = 0.1 (1 - charge) + 1.2 charge, the charge
// rising 0.2 a second; released, it flies at 15 units a second and keeps its size.
TEST(ProbeRules, AMissileGrowsWithItsChargeAndLeavesAtFifteen) {
    test::ScriptRun run = test::RunScript("rules-missile", std::string(R"({"steps": [)") + kLevelOne + R"(,
        {"click": "StartButton"}, {"set": {"player.water": 100000}},
        {"pointer": "down", "x": 100, "y": 700}, {"wait": 2}, {"print": ["missiles.list"]},
        {"wait": 1}, {"print": ["missiles.list"]},
        {"pointer": "up", "x": 100, "y": 700}, {"frames": 2}, {"print": ["missiles.list", "camera.rotation"]}
    ]})", "--seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.lines.size(), 3u) << run.out;
    const json& a = run.lines[0]["missiles.list"];
    const json& b = run.lines[1]["missiles.list"];
    const json& flying = run.lines[2]["missiles.list"];
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(a[0]["state"], "held");
    EXPECT_EQ(b[0]["state"], "held");
    // A second of charging: 0.2 more charge, 1.1 × 0.2 more scale, on every axis.
    const double sa = a[0]["scale"][0].get<double>(), sb = b[0]["scale"][0].get<double>();
    ExpectUniform(b[0]["scale"], sa + 0.22, 1e-4, "a second later");
    // The first second after the press swings the wand: about one second of charge at 2 s.
    EXPECT_NEAR(sa, 0.1 + 1.1 * 0.2 * 1.0, 0.01);
    EXPECT_EQ(flying[0]["state"], "flying");
    EXPECT_NEAR(Length(flying[0]["velocity"]), 15.0, 1e-3) << flying[0];
    ExpectUniform(flying[0]["scale"], sb, 1e-6, "in flight");
    EXPECT_GT(flying[0]["level"].get<int>(), 1);  // water was spent on it

    // The camera looks along the character's heading, the missile's direction at its
    // launch, tilted down by its normal rotation's 24 degrees, with no roll.
    const json& v = flying[0]["velocity"];
    const double pi = std::numbers::pi;
    const double yaw = std::fmod(std::atan2(v[0].get<double>(), v[2].get<double>()) * 180 / pi + 360, 360);
    const double pitch = -std::asin(v[1].get<double>() / Length(v)) * 180 / pi;
    const json& rot = run.lines[2]["camera.rotation"];
    EXPECT_NEAR(rot[0].get<double>(), pitch + 24, 0.5) << rot;
    EXPECT_NEAR(rot[1].get<double>(), yaw, 1.0) << rot;
    EXPECT_NEAR(std::remainder(rot[2].get<double>(), 360.0), 0, 1e-3) << rot;
}

// An enemy's size is 1 + level / 100 on every axis; a bat and a dragon take theirs
// from their template's own level (0 and 25), whatever level they show.
TEST(ProbeRules, EnemiesAreSizedByTheirLevel) {
    int checked = 0;
    for (int level : {3, 4, 6, 8, 12}) {
        test::ScriptRun run = test::RunScript(
            "rules-enemies", R"({"steps": [{"set": {"prefs.CurrentLevel": )" + std::to_string(level) +
                                 R"(, "prefs.MaxAvailableLevel": 59}}, {"click": "StartButton"}, {"print": ["enemies.list"]}]})",
            "--seed 3");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        ASSERT_EQ(run.lines.size(), 1u);
        for (const json& e : run.lines[0]["enemies.list"]) {
            const std::string kind = e["kind"];
            const double want = kind == "bat" ? 1.0 : kind == "dragon" ? 1.25 : 1 + e["level"].get<int>() / 100.0;
            ExpectUniform(e["scale"], want, 1e-6, kind + " of level " + std::to_string(level));
            EXPECT_TRUE(e["animator"].is_string()) << e;
            ++checked;
        }
    }
    EXPECT_GE(checked, 6);
}

// At the end of a level the result panel grows to full size in one second with an
// out-bounce: it falls back once on the way and ends at exactly 1.
TEST(ProbeRules, TheResultPanelBouncesToFullSizeInOneSecond) {
    std::string script = R"({"steps": [{"set": {"prefs.CurrentLevel": 4, "prefs.MaxAvailableLevel": 4}},
        {"click": "StartButton"}, {"until": "End"})";
    for (int f = 0; f < 75; ++f) script += R"(, {"print": ["ui.EndgameResultPanel.scale", "phase"]}, {"frames": 1})";
    script += "]}";
    test::ScriptRun run = test::RunScript("rules-panel", script, "--seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.lines.size(), 75u);
    std::vector<double> s;
    for (const json& l : run.lines) {
        ASSERT_EQ(l["phase"], "End");
        ExpectUniform(l["ui.EndgameResultPanel.scale"], l["ui.EndgameResultPanel.scale"][0].get<double>(), 0, "uniform");
        s.push_back(l["ui.EndgameResultPanel.scale"][0].get<double>());
    }
    EXPECT_LT(s.front(), 1.0);
    bool fellBack = false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        EXPECT_LE(s[i], 1.0) << "frame " << i;
        fellBack |= s[i] < s[i - 1];
    }
    EXPECT_TRUE(fellBack);
    EXPECT_LT(s[50], 1.0);  // still on its way at five sixths of the second
    for (std::size_t i = 62; i < s.size(); ++i) EXPECT_EQ(s[i], 1.0) << "frame " << i;
}

// Of each pair the gate passed through shrinks to 0.1 on every axis; the other keeps
// its size.
TEST(ProbeRules, TheCountedGateOfAPairShrinksToATenth) {
    test::ScriptRun run = test::RunScript("rules-gates", std::string(R"({"steps": [)") + kLevelOne + R"(,
        {"click": "StartButton"}, {"print": ["gates.list"]}, {"until": "Watering"}, {"wait": 1.1}, {"print": ["gates.list"]}
    ]})", "--seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.lines.size(), 2u);
    const json& before = run.lines[0]["gates.list"];
    const json& after = run.lines[1]["gates.list"];
    ASSERT_FALSE(after.empty());
    ASSERT_EQ(before.size(), after.size());
    int crossed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(before[i]["crossed"], false);
        ExpectUniform(before[i]["left"]["scale"], 1, 1e-6, "before");
        if (!after[i]["crossed"].get<bool>()) {
            ExpectUniform(after[i]["left"]["scale"], 1, 1e-6, "left of a pair passed by");
            ExpectUniform(after[i]["right"]["scale"], 1, 1e-6, "right of a pair passed by");
            continue;
        }
        ++crossed;
        const bool left = after[i]["left"]["scale"][0].get<double>() < 0.5;
        ExpectUniform(after[i][left ? "left" : "right"]["scale"], 0.1, 1e-6, "the counted gate");
        ExpectUniform(after[i][left ? "right" : "left"]["scale"], 1, 1e-6, "the other gate");
    }
    EXPECT_GE(crossed, 1);
}

// A slider set by its step or dragged by its rectangle changes what the settings
// save; the social SDK's cover stops the game's clock and uncovering restarts it;
// a tile tapped in the shop's preview lights up.
TEST(ProbeRules, SlidersTheSocialCoverAndTheShopPreviewThroughSteps) {
    test::ScriptRun run = test::RunScript("rules-steps", R"({"steps": [
        {"click": "SettingsButton"},
        {"print": ["ui.MusicVolumeSlider.rect"]},
        {"slider": "AudioVolumeSlider", "value": 0.3},
        {"drag": "MusicVolumeSlider", "dx": -1000, "dy": 0, "seconds": 0.2},
        {"print": ["prefs.AudioVolume", "prefs.MusicVolume", "music.volume"]},
        {"click": "SettingsBackButton"},
        {"social": "hide"}, {"frames": 1}, {"print": ["timeScale"]},
        {"social": "show"}, {"frames": 1}, {"print": ["timeScale"]},
        {"set": {"prefs.Gold": 500}},
        {"click": "ShopButton"}, {"click": "ShopRightArrow"}, {"click": "ShopBuyButton"},
        {"pointer": "down", "x": 270, "y": 585}, {"frames": 1}, {"pointer": "up", "x": 270, "y": 585}, {"frames": 1},
        {"print": ["shop.farm", "shop.state"]}
    ]})", "--seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.lines.size(), 5u) << run.out;
    const json& rect = run.lines[0]["ui.MusicVolumeSlider.rect"];
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_GT(rect[2].get<double>(), 0);
    EXPECT_GT(rect[3].get<double>(), 0);
    EXPECT_EQ(run.lines[1]["prefs.AudioVolume"], 0.3);
    EXPECT_EQ(run.lines[1]["prefs.MusicVolume"], 0.0);  // dragged past the left end
    EXPECT_EQ(run.lines[1]["music.volume"], 0.0);
    EXPECT_EQ(run.lines[2]["timeScale"], 0.0);
    EXPECT_EQ(run.lines[3]["timeScale"], 1.0);
    EXPECT_EQ(run.lines[4]["shop.state"], "Confirm");
    const json& tiles = run.lines[4]["shop.farm"];
    ASSERT_EQ(tiles.size(), 25u);
    int lit = 0;
    for (const json& t : tiles) {
        lit += t["highlighted"].get<bool>();
        EXPECT_EQ(t["kind"], -1);
    }
    EXPECT_EQ(lit, 1);
}

TEST(ProbeRules, ABadProbeOrStepTargetIsOneLineAndExitTwo) {
    for (const char* step : {R"({"print": ["ui.StartButton.size"]})", R"({"print": ["missiles.all"]})",
                             R"({"slider": "StartButton", "value": 1})", R"({"drag": "NoSuchWidget", "dx": 1, "dy": 1})",
                             R"({"expect": {"sun.angle": 1}})"}) {
        test::ScriptRun run = test::RunScript("rules-bad", std::string(R"({"steps": [)") + step + "]}");
        EXPECT_EQ(run.exitCode, 2) << step << "\n" << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_NE(run.out.find("script step 1"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace rw
