/*
 * Checks the level plotter in two ways: the log reader is called directly on a stream, and the
 * built program is run with arguments and judged by its exit code, output and pictures. Log text
 * and pictures pass through temporary files, which the tests make with Write and TempPath and
 * remove at their end. The drawing test decodes the PNG again and counts pixels of one red, so it
 * needs no reference picture to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stb/stb_image.h>
#include <unistd.h>

#include "support/run_exe.h"
#include "tools/run_log.h"

namespace rw {
namespace {

TEST(RunLog, TakesLevelLinesAndSkipsTheRest) {
    std::istringstream in(
        "[info] autoplay: 60 levels\n"
        "{\"level\": 3, \"won\": true, \"water\": 41.0, \"gold\": 120, \"seconds\": 31.5, \"gates\": [1, 0]}\n"
        "\n"
        "{\"level\": 4, \"won\": false}\n"
        "{\"level\": 5, \"won\": true, \"water\": \"lots\"}\n"
        "{\"level\": 6, \"won\": true, \"water\": 9} trailing words\n"  // not one JSON value
        "[1, 2, 3]\n"
        "{\"level\": 60, \"won\": true, \"water\": 1}\n"
        "{\"level\": -1, \"won\": true, \"water\": 1}\n"
        "{\"level\": 2.5, \"won\": true, \"water\": 1}\n"
        "{\"level\": \"7\", \"won\": true, \"water\": 1}\n"
        "{\"level\": 8, \"won\": 1, \"water\": 1}\n"
        "{\"level\": 9, \"water\": 1}\n"
        "{\"level\": 0, \"won\": true, \"water\": 12}\r\n"
        "{\"level\": 0, \"won\": false, \"water\": 3}\n"  // played again: the last run counts
        "{\"level\": 3, \"won\": true, \"wat");
    // The 60 sets both the size of the result and the range of levels taken, 0 to 59, so the line
    // for level 60 is one past the end and is skipped.
    const auto log = tools::ReadRunLog(in, 60);
    ASSERT_EQ(log.levels.size(), 60u);
    // Records count accepted lines, not distinct levels: 3, 4 and 5 once each and 0 twice make
    // five. Level 5 is among them, since water that is not a number loses only the water and not
    // the record.
    EXPECT_EQ(log.records, 5);
    // The blank line is in neither count. The ten are the info line, the trailing words, the
    // array, levels 60, -1, 2.5 and "7", the two lines without a true or false for won, and the
    // last line, cut off in the middle.
    EXPECT_EQ(log.skipped, 10);

    struct Want {
        int level;
        bool played, won;
        std::optional<double> water;
    };
    // Level 0 holds its second run's loss and 3 water, while level 3 keeps 41 because the cut-off
    // line must not overwrite it. Empty braces mean that no water was read, which differs from 0.
    const Want wants[] = {
        {0, true, false, 3}, {3, true, true, 41}, {4, true, false, {}}, {5, true, true, {}},
        {6, false, false, {}}, {7, false, false, {}}, {8, false, false, {}}, {9, false, false, {}}, {59, false, false, {}},
    };
    for (const Want& w : wants) {
        const auto& r = log.levels[w.level];
        EXPECT_EQ(r.played, w.played) << "level " << w.level;
        EXPECT_EQ(r.won, w.won) << "level " << w.level;
        EXPECT_EQ(r.water, w.water) << "level " << w.level;
    }
}

std::string TempPath(const std::string& name) {
    // The process id keeps test processes running at the same time off each other's files.
    return (std::filesystem::temp_directory_path() / ("rw-curveplot-" + std::to_string(::getpid()) + "-" + name)).string();
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // program is started to read it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::string kLevels = test::ShellQuote(RAINWAND_SOURCE_CONTENT_DIR "/levels");

TEST(Curveplot, BadInputIsOneLineAndExitTwo) {
    const std::string runs = Write("runs.jsonl", "{\"level\": 1, \"won\": true, \"water\": 20}\n");
    const std::string logOnly = Write("log.txt", "[info] nothing but log lines\n");
    // This folder gets level_01.json alone, so the error has to come from the absent level_00.json
    // and not from an absent folder.
    const std::string noLevel0 = TempPath("levels");
    std::filesystem::create_directories(noLevel0);
    std::filesystem::copy_file(RAINWAND_SOURCE_CONTENT_DIR "/levels/level_01.json", noLevel0 + "/level_01.json",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string out = test::ShellQuote(TempPath("never.png"));
    struct Case {
        std::string args;
        const char* mentions;
    };
    // Each case is meant to break one thing, and the message must name it. In the case with runs
    // and a comma, the shell passes the comma as part of the value, so the list ends in an empty
    // name.
    const Case cases[] = {
        {"--levels /no/such/folder --out " + out, "/no/such/folder"},
        {"--levels " + noLevel0 + " --out " + out, "level_00.json"},
        {"--levels " + kLevels + " --runs /no/such.jsonl --out " + out, "/no/such.jsonl"},
        {"--levels " + kLevels + " --runs " + logOnly + " --out " + out, "no level lines"},
        {"--levels " + kLevels + " --runs " + runs + ", --out " + out, "--runs"},
        {"--levels " + kLevels + " --out " + out + " --size 1600", "\"1600\""},
        {"--levels " + kLevels + " --out " + out + " --size 1600x70", "\"1600x70\""},
        {"--levels " + kLevels + " --out " + out + " --size -5x700", "\"-5x700\""},
        {"--levels " + kLevels + " --out " + TempPath("plot.jpg"), ".png"},
        {"--levels " + kLevels + " --out /no/such/folder/plot.png", "cannot write"},
        {"--levels " + kLevels, "--out"},
        {"--levels " + kLevels + " --out " + out + " --colour red", "--colour"},
    };
    for (const Case& c : cases) {
        const auto r = test::RunExe(CURVEPLOT_EXE, c.args, true);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
    }
    // Most cases name this picture as their output, so a refused run must stop before it writes
    // anything there.
    EXPECT_FALSE(std::filesystem::exists(TempPath("never.png")));
    std::filesystem::remove_all(noLevel0);
    std::filesystem::remove(runs);
    std::filesystem::remove(logOnly);
}

// Pixels close to the red of the lost-level crosses.
int LostRedPixels(const std::string& png, int& w, int& h) {
    int n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    // An unreadable picture gives -1 and not 0, or the check for no red at all would pass without
    // a picture.
    if (!px) return -1;
    int red = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = px + 3 * i;
        // Each channel may be off by at most 11, so red runs from 203 to 225. The comparison adds
        // 1 for a match and 0 otherwise.
        red += std::abs(p[0] - 214) < 12 && std::abs(p[1] - 39) < 12 && std::abs(p[2] - 40) < 12;
    }
    stbi_image_free(px);
    return red;
}

TEST(Curveplot, DrawsAtTheAskedSizeAndMarksLostLevels) {
    std::string allWon, oneLost;
    for (int i = 0; i < 60; ++i) {
        const std::string water = std::to_string(20 + i * 3);
        allWon += "{\"level\": " + std::to_string(i) + ", \"won\": true, \"water\": " + water + "}\n";
        // Level 30 is the single loss, with 0 water where the other log has 20 + 30 * 3 = 110. The
        // plain text after each record checks that the program reads past log lines.
        oneLost += "{\"level\": " + std::to_string(i) + ", \"won\": " + (i == 30 ? "false" : "true") + ", \"water\": " +
                   (i == 30 ? "0" : water) + "}\nlog: next level\n";
    }
    const std::string best = Write("best.jsonl", allWon), random = Write("random.jsonl", oneLost);
    const std::string plain = TempPath("plain.png"), both = TempPath("both.png");
    const auto r1 = test::RunExe(CURVEPLOT_EXE, "--levels " + kLevels + " --runs " + best + " --out " + plain + " --size 900x400", true);
    ASSERT_EQ(r1.exitCode, 0) << r1.out;
    const auto r2 = test::RunExe(CURVEPLOT_EXE, "--levels " + kLevels + " --runs " + best + "," + random + " --out " + both, true);
    ASSERT_EQ(r2.exitCode, 0) << r2.out;

    int w = 0, h = 0;
    // With no level lost there must be none of this red, which shows that the red counted in the
    // second picture comes from marking the loss.
    EXPECT_EQ(LostRedPixels(plain, w, h), 0);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 400);
    EXPECT_GT(LostRedPixels(both, w, h), 40);  // one cross, and its legend entry
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 960);  // the default size: the levels and water over what each level asks
    for (const auto& f : {best, random, plain, both}) std::filesystem::remove(f);
}

}  // namespace
}  // namespace rw
