#include <gtest/gtest.h>

#include "app/options.h"
#include "support/run_exe.h"

namespace rw {
namespace {

TEST(Options, BadOptionsNameTheFault) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames needs"},
        {{"--frames", "ten"}, "\"ten\""},
        {{"--frames", "-1"}, "\"-1\""},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "0.5"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--prefs", ""}, "--prefs"},
    };
    for (const auto& c : cases) {
        auto r = app::ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    auto ok = app::ParseOptions({"--headless", "--frames", "5", "--dt", "0.02", "--seed", "9", "--prefs", "p.json"});
    EXPECT_TRUE(ok.error.empty());
    EXPECT_EQ(*ok.options.frames, 5);
    EXPECT_DOUBLE_EQ(ok.options.dt, 0.02);
    EXPECT_EQ(ok.options.seed, 9u);
    EXPECT_EQ(ok.options.prefsFile, "p.json");
}

TEST(Executable, HelpHeadlessRunAndExitCodes) {
    auto help = test::RunRainwand("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    auto bad = test::RunRainwand("--frames x", true);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("--frames"), std::string::npos);
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1);

    std::string prefs = ::testing::TempDir() + "rw-cli-prefs.json";
    std::remove(prefs.c_str());
    auto run = test::RunRainwand("--headless --frames 30 --dt 0.02 --seed 3 --prefs " + test::ShellQuote(prefs));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\"frames\": 30"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"gameSeconds\": 0.600"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace rw
