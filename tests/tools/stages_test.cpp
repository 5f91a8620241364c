// The scripts' stage lines (scripts/lib/stages.sh): the build's progress count made
// from make's lines, with the compiler's own messages let through.
#include <gtest/gtest.h>

#include <string>

#include "support/run_exe.h"

namespace rw {
namespace {

// What rw_progress writes (to stderr, which the test takes) for a build's output.
std::string Progress(const std::string& buildOutput) {
    // The output is quoted twice: once for the bash that runs this script, and again with the
    // whole script as the argument of -c. It goes through '%s' because its percent signs would be
    // read as formats if it were the format string itself.
    const std::string script = std::string(". ") + RAINWAND_SOURCE_DIR + "/scripts/lib/stages.sh; printf '%s' " +
                               test::ShellQuote(buildOutput) + " | rw_progress 2>&1";
    const test::ExeResult r = test::RunExe("/bin/bash", "-c " + test::ShellQuote(script), true);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return r.out;
}

TEST(Stages, TheBuildShowsACountEveryTenthAndTheCompilersOwnLines) {
    std::string build = "[  0%] Built target rainwand_platform\n"
                        "Scanning dependencies of target rainwand_game\n";
    // Thirty-three files at 3% each end at 99%. A count is due when the tens digit changes, not
    // after ten more points: 3% is followed by 12%, and 39% is passed over because 30% was shown.
    // 99% adds no line after 90%, so the error comes next, and the two 100% lines give one count
    // between them.
    for (int p = 1; p <= 33; ++p)
        build += "[ " + std::to_string(p * 3) + "%] Building CXX object CMakeFiles/x.dir/f" + std::to_string(p) + ".cpp.o\n";
    build += "../../src/player/player_controller.cpp:12:5: error: 'Frob' was not declared in this scope\n"
             "[100%] Linking CXX executable rainwand\n"
             "[100%] Built target rainwand\n";
    EXPECT_EQ(Progress(build),
              "    3%  1 compiled\n"
              "   12%  4 compiled\n"
              "   21%  7 compiled\n"
              "   30%  10 compiled\n"
              "   42%  14 compiled\n"
              "   51%  17 compiled\n"
              "   60%  20 compiled\n"
              "   72%  24 compiled\n"
              "   81%  27 compiled\n"
              "   90%  30 compiled\n"
              "../../src/player/player_controller.cpp:12:5: error: 'Frob' was not declared in this scope\n"
              "  100%  33 compiled\n");
}

TEST(Stages, ANothingToDoBuildSaysItIsUpToDate) {
    // Percentages alone are not progress: without a compiled file, even 100% gives this one line
    // and no count.
    EXPECT_EQ(Progress("[ 33%] Built target rainwand_platform\n[100%] Built target rainwand\n"), "  up to date\n");
}

}  // namespace
}  // namespace rw
