/*
 * Tests the command line at two depths. The Options tests call ParseOptions and HelpText
 * in-process, while the Executable tests run the built game as a child process and judge it by
 * exit code, output and the files it leaves. Across them 0 is a normal end, 2 a refused option,
 * script or level file, and 1 a failure to start video. Scripts drive the game in several tests,
 * and their print steps are compared with the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/options.h"
#include "support/run_exe.h"

namespace rw {
namespace {

TEST(Options, BadOptionsNameTheFault) {
    struct Case {
        std::vector<std::string> args;
        // A part of the message that must appear, so the rest of the wording can change without
        // breaking the case.
        const char* mentions;
    };
    // Levels count from 0 to 59, so 3-60 runs one past the end, and 9-2 runs backwards. The nan
    // cases matter because every ordered comparison with nan is false, so a check for too small or
    // too large alone would let it through.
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
        {{"--prefs", "--headless"}, "--prefs needs"},  // an option is not a file name
        {{"--screenshot"}, "--screenshot needs"},
        {{"--screenshot", "shot.jpg"}, "\"shot.jpg\" is not a file name ending in .png"},
        {{"--bench-render", "0"}, "--bench-render: \"0\""},
        {{"--render-scale", "0.2"}, "--render-scale: \"0.2\" is not a scale from 0.25 to 1"},
        {{"--render-scale", "1.5"}, "--render-scale: \"1.5\""},
        {{"--render-scale", "nan"}, "--render-scale: \"nan\""},
        {{"--render-scale", "0"}, "--render-scale: \"0\""},  // 0 is the window's own choice, not a scale
        {{"--render-scale", "3/4"}, "--render-scale: \"3/4\""},
        {{"--render-scale"}, "--render-scale needs"},
        {{"--bench-render", "many"}, "--bench-render: \"many\""},
        {{"--autoplay", "--levels", "3-60"}, "--levels: \"3-60\""},
        {{"--autoplay", "--levels", "9-2"}, "--levels: \"9-2\""},
        {{"--autoplay", "--levels", "-4"}, "--levels: \"-4\""},
        {{"--autoplay", "--levels", "a-b"}, "--levels: \"a-b\""},
        {{"--autoplay", "--levels"}, "--levels needs"},
        {{"--levels", "0-3"}, "go with --autoplay"},
        {{"--random-gates"}, "go with --autoplay"},
        {{"--autoplay", "--script", "s.json"}, "cannot be used together"},
        {{"--level"}, "--level needs"},
        {{"--autoplay", "--level", "l.json"}, "not --level"},
    };
    for (const auto& c : cases) {
        auto r = app::ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        // The message must stay on one line, which the Executable tests count on when they count
        // newlines.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_TRUE(r.error.ends_with("(see --help)")) << r.error;
    }
    auto ok = app::ParseOptions({"--headless", "--frames", "5", "--dt", "0.02", "--seed", "9", "--prefs", "p.json"});
    EXPECT_TRUE(ok.error.empty());
    EXPECT_EQ(*ok.options.frames, 5);
    EXPECT_DOUBLE_EQ(ok.options.dt, 0.02);
    EXPECT_EQ(ok.options.seed, 9u);
    EXPECT_EQ(ok.options.prefsFile, "p.json");
    auto shot = app::ParseOptions({"--screenshot", "a.png", "--bench-render", "12"});
    EXPECT_TRUE(shot.error.empty());
    EXPECT_EQ(shot.options.screenshotFile, "a.png");
    EXPECT_EQ(shot.options.benchRenderFrames, 12);
    auto play = app::ParseOptions({"--autoplay", "--levels", "4-7", "--random-gates"});
    EXPECT_TRUE(play.error.empty()) << play.error;
    EXPECT_TRUE(play.options.autoplay && play.options.randomGates);
    EXPECT_EQ(play.options.firstLevel, 4);
    EXPECT_EQ(play.options.lastLevel, 7);
    EXPECT_EQ(ok.options.renderScale, 0.0f);  // the window's own choice
    // 0.25 and 1 are the ends of the range and must be accepted; 0.2 and 1.5 are refused above.
    for (const char* s : {"0.25", "0.75", "1"})
        EXPECT_FLOAT_EQ(app::ParseOptions({"--render-scale", s}).options.renderScale, std::stof(s)) << s;
    // A single number is a range of one level: 12 gives first 12 and last 12.
    auto one = app::ParseOptions({"--autoplay", "--levels", "12"});
    EXPECT_EQ(one.options.firstLevel, 12);
    EXPECT_EQ(one.options.lastLevel, 12);
}

// --help is written from the table the parser reads: every option it lists is one line under
// one of the four groups, and the parser knows each by that name.
TEST(Options, HelpListsEveryOptionOnOneLineInItsGroup) {
    const std::string help = app::HelpText();
    std::istringstream lines(help);
    std::vector<std::string> groups, listed;
    for (std::string l; std::getline(lines, l);) {
        // A line ending in a colon is taken as a group heading and stored without the colon.
        if (l.ends_with(":")) groups.push_back(l.substr(0, l.size() - 1));
        if (!l.starts_with("  --")) continue;
        std::istringstream words(l);
        std::string name, argument;
        // The second word is either the option's argument or, for an option without one, the first
        // word of its help.
        words >> name >> argument;
        listed.push_back(name);
        // A bare name falls well short of this: "  --render-scale" is 16 characters.
        EXPECT_GT(l.size(), 30u) << "no help on the line of " << name;
        std::vector<std::string> args = {name};
        // Argument names are recognised by their capital letter. The x need not be a valid value,
        // since only an "unknown option" error counts here. The cast is needed because isupper is
        // undefined for negative char values.
        if (!argument.empty() && std::isupper(static_cast<unsigned char>(argument[0]))) args.push_back("x");
        const auto r = app::ParseOptions(args);
        EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << name << ": " << r.error;
    }
    // Compares the order of the groups as well as their names.
    EXPECT_EQ(groups, (std::vector<std::string>{"play", "headless and scripting", "pictures and benchmarks", "developer"}));
    // A count of 1 catches both a missing and a repeated option. An option new to the help has to
    // be added here by hand to be covered.
    for (const char* option : {"--headless", "--frames", "--dt", "--seed", "--prefs", "--script", "--level", "--size",
                               "--screenshot", "--bench-render", "--render-scale", "--autoplay", "--levels", "--random-gates", "--verbose", "--help"})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), option), 1) << option << " in\n" << help;
    // The short form is not among the names gathered above, so it is tried separately.
    EXPECT_TRUE(app::ParseOptions({"-h"}).options.help);
}

// The bot plays through menus, runs, watering and claims on progress of its own: a
// line per level, then the totals, and the player's saved game is never written.
TEST(Executable, AutoplayPrintsALinePerLevelAndLeavesTheSavedGameAlone) {
    // The home starts empty and the data directory is set inside it, so the emptiness check at the
    // end catches a write to either place.
    const std::string home = test::TempPath("autoplay-home");
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    auto run = test::RunRainwand("--autoplay --headless --levels 2-4", false,
                                 "HOME=" + test::ShellQuote(home) + " XDG_DATA_HOME=" + test::ShellQuote(home + "/data"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::istringstream lines(run.out);
    std::vector<nlohmann::json> out;
    // Other output is passed over; only lines that begin like a JSON object are parsed.
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') out.push_back(nlohmann::json::parse(l));
    // Three levels and one line of totals. This must be an ASSERT, because the checks below index
    // up to out[3].
    ASSERT_EQ(out.size(), 4u) << run.out;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Lines come in level order: out[0] is level 2, out[2] is level 4.
        EXPECT_EQ(out[i]["level"], 2 + i);
        EXPECT_EQ(out[i]["won"], true);
        EXPECT_GT(out[i]["water"].get<int>(), 1);  // it brought water to the farm
        EXPECT_GT(out[i]["gold"].get<int>(), 0);
        EXPECT_GT(out[i]["seconds"].get<double>(), 5);
    }
    EXPECT_GE(out[1]["missiles"].get<int>(), 1);  // level 3 teaches the missile
    EXPECT_EQ(out[3]["levels"], 3);
    EXPECT_EQ(out[3]["won"], 3);
    EXPECT_GT(out[3]["wallSeconds"].get<double>(), 0);
    EXPECT_TRUE(out[3].contains("peakResidentMB"));
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "the bot wrote into the player's home";
}

TEST(Executable, HelpHeadlessRunAndExitCodes) {
    auto help = test::RunRainwand("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    auto bad = test::RunRainwand("--frames x", true);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("--frames"), std::string::npos);
    // One newline means the whole complaint is a single line.
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1);
    auto unread = test::RunRainwand("--headless --script /nonexistent/s.json", true);
    EXPECT_EQ(unread.exitCode, 2);
    EXPECT_EQ(unread.out, "rainwand: --script: cannot read \"/nonexistent/s.json\" (see --help)\n");

    std::string prefs = test::TempPath("cli-prefs.json");
    // A file left by an earlier run would otherwise be loaded as this run's progress.
    std::remove(prefs.c_str());
    auto run = test::RunRainwand("--headless --frames 30 --dt 0.02 --seed 3 --prefs " + test::ShellQuote(prefs));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\"frames\": 30"), std::string::npos) << run.out;
    // 30 frames of 0.02 seconds make 0.6 seconds, printed with three decimals.
    EXPECT_NE(run.out.find("\"gameSeconds\": 0.600"), std::string::npos) << run.out;
}

// Offscreen on its own: no display, no driver named. Mesa keeps a few allocations
// for good and SDL unloads it before the leak check can name them, so under the
// sanitizers these runs skip the leak check (the GL tests check ours in-process).
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0";

// The process id keeps test processes that run side by side off each other's files. Within one
// process the same name gives the same path, so each use needs its own name.
std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("rw-cli-" + std::to_string(::getpid()) + "-" + name)).string();
}

TEST(Executable, ScreenshotRendersOffscreenWithoutADisplay) {
    const std::string png = TempFile("shot.png"), prefs = TempFile("shot-prefs.json");
    // An old picture must not be left to pass for the new one.
    std::filesystem::remove(png);
    auto r = test::RunRainwand("--screenshot " + test::ShellQuote(png) + " --frames 3 --size 180x390 --prefs " +
                                   test::ShellQuote(prefs),
                               true, kNoDisplay);
    // A machine without a usable OpenGL ES ends with code 1 and names it; that skips the test.
    // This has to come before the check for exit code 0.
    if (r.exitCode == 1 && r.out.find("OpenGL ES") != std::string::npos) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // This summary has no space after the colon, unlike the one of the plain headless run.
    EXPECT_NE(r.out.find("\"frames\":3"), std::string::npos) << r.out;
    int w = 0, h = 0, n = 0;
    // stbi_info reads the size without decoding the picture. The checks below pin the order of
    // --size as width, then height.
    ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &n)) << png;
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 390);
    // Removed before the failing run, so that the last existence check shows that run wrote no
    // picture.
    std::filesystem::remove(png);
    std::filesystem::remove(prefs);

    // No display and a driver that does not exist: one clear line, exit code 1.
    auto bad = test::RunRainwand("--screenshot " + test::ShellQuote(png) + " --prefs " + test::ShellQuote(prefs), true,
                                 "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("cannot start video"), std::string::npos) << bad.out;
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << bad.out;
    EXPECT_FALSE(std::filesystem::exists(png));
    std::filesystem::remove(prefs);
}

TEST(Executable, RenderBenchmarkPrintsItsFigures) {
    auto r = test::RunRainwand("--bench-render 5 --size 180x390", true, kNoDisplay);
    if (r.exitCode == 1 && r.out.find("OpenGL ES") != std::string::npos) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The figures differ from machine to machine, so only their labels are looked for.
    for (const char* figure : {" fps", "ms/frame", "draw calls", "peak RSS"})
        EXPECT_NE(r.out.find(figure), std::string::npos) << figure << " in " << r.out;
}

TEST(Executable, ALevelFileIsPlayedInPlaceOfTheStoredLevel) {
    const std::string script = TempFile("level.json"), prefs = TempFile("level-prefs.json"), bad = TempFile("bad-level.json");
    std::filesystem::remove(prefs);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game reads it. The other scripts here rely on the same thing.
    std::ofstream(script) << R"({"steps": [{"frames": 2}, {"print": ["level", "enemies.alive"]}]})";
    const std::string showcase = std::string(RAINWAND_SOURCE_CONTENT_DIR) + "/levels/showcase/showcase_01.json";
    const std::string common = " --headless --script " + test::ShellQuote(script) + " --prefs " + test::ShellQuote(prefs);
    auto r = test::RunRainwand("--level " + test::ShellQuote(showcase) + common);
    EXPECT_EQ(r.exitCode, 0);
    // The printed keys are in alphabetical order, not in the script's order. Level 0 shows that
    // the file stands in for the first level.
    EXPECT_EQ(r.out, "{\"enemies.alive\":4,\"level\":0}\n");  // the first level has none of its own

    // Well-formed JSON with a number where the path belongs, so the refusal must come from
    // checking the level and not from parsing.
    std::ofstream(bad) << R"({"path": 3})";
    auto refused = test::RunRainwand("--level " + test::ShellQuote(bad) + common, true);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.out.find("--level: "), std::string::npos) << refused.out;
    EXPECT_EQ(std::count(refused.out.begin(), refused.out.end(), '\n'), 1);
    for (const auto& f : {script, prefs, bad}) std::filesystem::remove(f);
}

TEST(Executable, ScriptsPressDeveloperOverlayButtons) {
    const std::string script = TempFile("devui.json"), prefs = TempFile("devui-prefs.json");
    std::filesystem::remove(prefs);
    // Escape opens the overlay, which has to be open before a devui step can find its button. The
    // preferences were removed first, so the 50000 owes nothing to an earlier run.
    std::ofstream(script) << R"({"steps": [{"key": "Escape"}, {"devui": "50kGold"}, {"print": ["prefs.Gold"]}]})";
    auto r = test::RunRainwand("--headless --script " + test::ShellQuote(script) + " --prefs " + test::ShellQuote(prefs));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"prefs.Gold\":50000}\n");

    std::ofstream(script) << R"({"steps": [{"devui": "Reload"}]})";  // the overlay is still closed
    auto closed = test::RunRainwand("--headless --script " + test::ShellQuote(script) + " --prefs " + test::ShellQuote(prefs), true);
    EXPECT_EQ(closed.exitCode, 2);
    // Steps are counted from 1 in messages, and the step's kind follows in brackets.
    EXPECT_NE(closed.out.find("step 1 (devui): the developer overlay showed no button \"Reload\""), std::string::npos)
        << closed.out;
    std::filesystem::remove(script);
    std::filesystem::remove(prefs);
}

// A script nested a hundred thousand deep used to crash the game with no message.
TEST(Executable, ADeeplyNestedScriptIsOneLineAndExitTwo) {
    const std::string script = TempFile("deep.json");
    // The brackets are balanced, so the script is valid JSON and depth is the only ground for
    // refusing it.
    std::ofstream(script) << "{\"steps\": [{\"set\": {\"prefs.Gold\": " << std::string(100000, '[') << std::string(100000, ']')
                          << "}}]}";
    auto r = test::RunRainwand("--headless --script " + test::ShellQuote(script), true);
    std::filesystem::remove(script);
    // A crash would end the process by a signal and could not give this exit code.
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("nested deeper than 64"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// SIGINT, SIGTERM and SIGHUP quit as the application's quit does: the quit's save, then
// exit 0 (headless, all three used to end the game without it).
TEST(Executable, QuitSignalsSaveBeforeTheGameEnds) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string prefs = TempFile("signal-prefs.json"), script = TempFile("signal.json");
        std::filesystem::remove(prefs);
        // The print tells the test that the gold is set, and the long wait keeps the script from
        // ending before the signal arrives.
        std::ofstream(script) << R"({"steps": [{"set": {"prefs.Gold": 321}}, {"print": ["prefs.Gold"]}, {"wait": 86400}]})";
        // The game is started by hand because kill needs its process id while it is still running,
        // and the pipe delivers its output as it is written.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child sends its standard output into the pipe and becomes the game. Only a failed
        // execl reaches _exit, which leaves without running the test program's own exit handlers.
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(RAINWAND_EXE, RAINWAND_EXE, "--headless", "--prefs", prefs.c_str(), "--script", script.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its write end of the pipe, so if the game dies early read returns
        // 0 and the loop ends instead of waiting forever.
        char c = 0;
        std::string line;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;  // the set has happened
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out[0]);
        EXPECT_EQ(line, "{\"prefs.Gold\":321}");
        // WIFEXITED is false for a process killed by the signal itself, so the signal's default
        // action fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream saved(prefs);
        std::stringstream text;
        text << saved.rdbuf();
        // The file was deleted before the start and the script only sets the value, so finding 321
        // shows that it was saved after the set.
        EXPECT_NE(text.str().find("\"Gold\": 321"), std::string::npos) << text.str();
        std::filesystem::remove(prefs);
        std::filesystem::remove(script);
    }
}

// The shop's developer lines are debug lines: written with --verbose only.
TEST(Executable, VerboseWritesTheDebugLines) {
    const std::string script = TempFile("verbose.json"), prefs = TempFile("verbose-prefs.json");
    // One tap on the right arrow leads from water to the first flower. The 500 gold must cover its
    // price, because the shop handles presses only after a flower is bought. Where the press lands
    // does not matter: the line is logged before the ray is cast.
    std::ofstream(script) << R"({"steps": [{"set": {"prefs.Gold": 500}}, {"click": "ShopButton"}, {"click": "ShopRightArrow"},
        {"click": "ShopBuyButton"}, {"pointer": "down", "x": 270, "y": 585}, {"frames": 1},
        {"pointer": "up", "x": 270, "y": 585}, {"frames": 1}]})";
    for (bool verbose : {false, true}) {
        // Both rounds must begin from the same progress, so the first round's file goes.
        std::filesystem::remove(prefs);
        auto r = test::RunRainwand(std::string("--headless ") + (verbose ? "--verbose " : "") + "--script " +
                                       test::ShellQuote(script) + " --prefs " + test::ShellQuote(prefs),
                                   true);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        // Checks both directions: the line must appear with --verbose and be absent without it.
        EXPECT_EQ(r.out.find("debug: Ray started\n") != std::string::npos, verbose) << r.out;
    }
    std::filesystem::remove(script);
    std::filesystem::remove(prefs);
}

}  // namespace
}  // namespace rw
