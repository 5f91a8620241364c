// Recording and replaying sessions: the recorder's file format in process, and the
// executable's --record and --script on real recordings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/recorder.h"
#include "app/script.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/probes.h"
#include "support/script_run.h"
#include "support/test_runtime.h"

namespace rw::app {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks that a session written down by SessionRecorder plays back the same through ParseScript
// and ScriptRunner. The Recorder and Script tests work in process on a TestRuntime, where
// BeforeFrame and AfterFrame must enclose each Frame call that is to be recorded. The Replays
// tests launch the executable instead and judge it by its exit code, its output and the files it
// leaves. The codes tell outcomes apart: 0 for a run that held, 2 for a script that cannot be read
// or carried out, 4 for an expected value that differs.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every input event as the queue took it, in a comparable form.
void Watch(Input& input, std::vector<std::string>& seen) {
    // This replaces whatever hook was set, so a caller that needs the old one must copy it first.
    // The list is held by reference and has to outlive the last queued event. Positions are
    // compared as text with six decimals, 100.25 as 100.250000.
    input.onQueue = [&seen](const Input::Queued& e) {
        seen.push_back(std::to_string(static_cast<int>(e.type)) + " " + std::to_string(e.code) + " " +
                       std::to_string(e.down) + " " + std::to_string(e.finger) + " " + std::to_string(e.pixel.x) +
                       "," + std::to_string(e.pixel.y) + " " + std::to_string(e.amount));
    };
}

// A driver for runs without a user interface: pointer and key calls are dropped, looking up a
// widget fails with a reason, and only overlay presses are passed on. The replay test below still
// expects each recorded event to arrive, so those steps have to reach Input by a way other than
// Pointer and Key.
struct NoWidgets : ScriptDriver {
    Runtime& rt;
    explicit NoWidgets(Runtime& r) : rt(r) {}
    void Pointer(const std::string&, Vec2) override {}
    void Key(const std::string&, bool) override {}
    std::optional<Vec2> WidgetCenter(const std::string&, std::string& why) override {
        why = "none";
        return std::nullopt;
    }
    void DevUiPress(const std::string& label) override { rt.Service<DevUi>().Press(label); }
};

// What a window delivers (mouse, fingers, keys, the wheel, pause and focus, frame
// times that vary) is written so that a replay queues the very same events, at the
// same frames, with the same frame times.
TEST(Recorder, AWindowedSessionsEventsReplayAsTheyCame) {
    // These three outlive the block below, so the recording runtime is gone before a fresh one
    // replays the document.
    std::vector<std::string> recorded;
    std::vector<double> recordedDts;
    std::string document;
    {
        test::TestRuntime t;
        Input& in = t.runtime.Service<Input>();
        // Both settings are stored before the recorder is built, because the document's head must
        // carry the store as the session found it.
        t.runtime.prefs().SetInt("LeftHanded", 1);
        t.runtime.prefs().SetFloat("AudioVolume", 0.3f);
        SessionRecorder rec(t.runtime, 42, 1.0 / 60, "prefs.json");
        // The recorder sees the queue through its own hook; chain a second watcher.
        auto recorderHook = in.onQueue;
        std::vector<std::string> seen;
        Watch(in, seen);
        auto watch = in.onQueue;
        // Watch has just overwritten the recorder's hook, so this one calls both. Without the call
        // to recorderHook the document would hold none of these events.
        in.onQueue = [&](const Input::Queued& e) {
            recorderHook(e);
            watch(e);
        };
        // The times both change and repeat, so the replay has to bring back a new time and also
        // keep one that stays the same, as in the last two frames.
        const double dts[] = {0.016, 0.021, 0.016, 0.033, 0.016, 0.016};
        for (int f = 0; f < 6; ++f) {
            if (f == 1) {
                // Quarter and half pixels show that positions are not rounded to whole pixels on
                // their way through the file.
                in.QueueMouseMove({100.25f, 200.5f});
                in.QueueMouseButton(MouseButton::Primary, true, {100.25f, 200.5f});
            }
            if (f == 2) {
                in.QueueTouchDown(7, {10, 20});
                in.QueueKey(Key::Escape, true);
                in.QueueScroll(-1.5f);
            }
            if (f == 3) {
                // Pausing and resuming between two frames means that no frame runs while paused.
                // The pause must still appear in the document as an app step.
                t.runtime.Pause(true);
                t.runtime.Pause(false);
                t.runtime.Focus(false);  // its release of everything is made again by the replay
            }
            if (f == 4) in.QueueMouseButton(MouseButton::Middle, false, {3, 4});
            // The input above is queued before this call, so it belongs to the frame about to run.
            // The recorder is told the frame time before the runtime uses it and closes the frame
            // after it.
            rec.BeforeFrame(dts[f]);
            t.runtime.Frame(dts[f]);
            rec.AfterFrame();
            // The time is taken from the runtime's clock and not from dts, so both sessions are
            // compared by what the game itself would see.
            recordedDts.push_back(t.runtime.time().unscaledDeltaTime);
        }
        recorded = seen;
        document = rec.Document();
        EXPECT_EQ(rec.frames(), 6);
    }
    ScriptParse parsed = ParseScript(document);
    // The checks that follow dereference parsed.replay, so a parse error or a missing head has to
    // end the test here.
    ASSERT_TRUE(parsed.error.empty()) << parsed.error << "\n" << document;
    ASSERT_TRUE(parsed.replay);
    EXPECT_EQ(parsed.replay->seed, 42u);
    EXPECT_EQ(parsed.replay->store, "prefs.json");
    EXPECT_EQ(parsed.replay->ints, (std::vector<std::pair<std::string, std::int32_t>>{{"LeftHanded", 1}}));
    // The float is compared exactly: the text must carry enough digits for 0.3f to come back as
    // the same value.
    EXPECT_EQ(parsed.replay->floats, (std::vector<std::pair<std::string, float>>{{"AudioVolume", 0.3f}}));

    test::TestRuntime t;
    Input& in = t.runtime.Service<Input>();
    std::vector<std::string> replayed;
    Watch(in, replayed);
    NoWidgets driver(t.runtime);
    std::ostringstream out;
    ScriptRunner runner(parsed.steps, t.runtime, driver, out);
    // The head's frame time is the one the replay starts with; the steps then change it to the
    // recorded ones. It also ensures that frameTime() has a value when the loop dereferences it.
    runner.SetFrameTime(parsed.replay->dt);
    std::vector<double> dts;
    // Advance comes first in each round, so a step's input is queued before the frame it was
    // recorded for. The frame then runs with the runner's own time, not with the 1/60 passed here.
    while (runner.Advance(1.0 / 60) == ScriptRunner::Status::Running) {
        t.runtime.Frame(*runner.frameTime());
        dts.push_back(t.runtime.time().unscaledDeltaTime);
    }
    EXPECT_EQ(runner.exitCode(), 0) << runner.message();
    EXPECT_EQ(replayed, recorded);
    // These doubles are compared without a tolerance, so a frame time that lost digits in the file
    // would fail.
    EXPECT_EQ(dts, recordedDts);
    EXPECT_NE(document.find(R"({"app":"focus-lost"})"), std::string::npos);
    EXPECT_NE(document.find(R"({"app":"pause"})"), std::string::npos);
}

// Stands in for a panel of tools. The result of the second button is dropped, since it is drawn
// only so that a pass can take that press.
struct GoButton : DevGuiComponent {
    int clicks = 0;
    void OnGui(DevUi& gui) override {
        if (gui.Button("Go")) ++clicks;
        gui.Button("Save replay");
    }
};

TEST(Recorder, OverlayPressesAndProbeSetsAreStepsOfTheRecording) {
    test::TestRuntime t;

    t.scene().CreateObject("Tools").AddComponent<GoButton>();
    int value = 0;
    // The setter answers with an error text, which is how the recorder's side can tell an accepted
    // set from a refused one. The probe refers to value, which must stay alive as long as it can
    // be called.
    t.runtime.Service<Probes>().Add(
        "thing", [&](const std::string&) { return json(value); },
        [&](const std::string&, const json& v) -> std::string {
            value = v.get<int>();
            return "";
        });
    SessionRecorder rec(t.runtime, 1, 1.0 / 60, "");
    ASSERT_EQ(t.runtime.Service<Probes>().Set("thing", 5), "");
    EXPECT_NE(t.runtime.Service<Probes>().Set("nothing", 5), "");  // refused: not recorded
    DevUi& gui = t.runtime.Service<DevUi>();
    // Press only leaves a request under a label. The request is taken when a pass draws that
    // button, here in RunPass, which must therefore come before AfterFrame.
    gui.Press("Go");
    gui.Press("Save replay");
    rec.BeforeFrame(1.0 / 60);
    t.runtime.Frame(1.0 / 60);
    gui.RunPass(t.scene(), t.runtime.screen(), nullptr);  // the render step's pass
    rec.AfterFrame();
    ASSERT_EQ(gui.pressesTaken(), (std::vector<std::string>{"Go", "Save replay"}));
    const std::string doc = rec.Document();
    // The press goes before the frame whose pass took it; saving is not replayed.
    EXPECT_NE(doc.find("{\"set\":{\"thing\":5}},\n{\"devui\":\"Go\",\"action\":\"press\"},\n{\"frames\":1}"),
              std::string::npos)
        << doc;
    EXPECT_EQ(doc.find("nothing"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("Save replay"), std::string::npos) << doc;
    EXPECT_NE(doc.find(R"("store":null)"), std::string::npos) << doc;
}

// Kept for "Save replay" only, the recording lets go of what its last minute no longer
// needs, and still starts that minute at a scene load with the clock as it was then.
TEST(Recorder, ForTheLastMinuteOnlyItKeepsTheFramesFromItsStartPoint) {
    test::TestRuntime t;

    SessionRecorder rec(t.runtime, 1, 1.0 / 60, "", false);
    // Runs n complete frames at 60 a second, so 600 of them are ten seconds of play.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rec.BeforeFrame(1.0 / 60);
            t.runtime.Frame(1.0 / 60);
            rec.AfterFrame();
        }
    };
    frames(600);
    t.runtime.LoadScene("Test");  // loads in the next frame, number 601
    frames(700);
    t.runtime.LoadScene("Test");  // frame 1301
    // 6000 frames are 100 seconds, which puts both loads more than a minute back. The later one
    // must win, since starting at the first would replay 700 frames more than needed.
    frames(6000);
    // The count covers the whole session, 600 + 700 + 6000, even though the recorder has let go of
    // the early frames.
    EXPECT_EQ(rec.frames(), 7300);
    json doc = json::parse(rec.Document(SessionRecorder::kSaveSeconds));
    const json& start = doc["replay"]["start"];
    EXPECT_EQ(start["scene"], "Test");
    EXPECT_EQ(start["frame"], 1300);  // the latest load a minute or more back
    EXPECT_EQ(start["time"]["frameCount"], 1300);
    // About 21.667 seconds. The clock goes on from there and does not start again at zero.
    EXPECT_NEAR(start["time"]["time"].get<double>(), 1300.0 / 60, 1e-3);
    // One step can stand for many frames, so the counts are added up and not the steps: 7300 -
    // 1300 = 6000.
    long long replayed = 0;
    for (const json& s : doc["steps"])
        if (s.contains("frames")) replayed += s["frames"].get<long long>();
    EXPECT_EQ(replayed, 6000);
}

TEST(Script, RecordingStepsAndExpectRefuseBadValues) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Each row pairs a faulty document with a fragment its error must contain. Steps are counted
    // from one: after two whole steps, a cut is reported in step 3, even when nothing of that step
    // was written. The head with format 2 has no seed either, yet its error must name the format.
    const Case cases[] = {
        {R"({"steps": [{"mouse": "down", "x": 1, "y": 2}]})", "\"button\""},
        {R"({"steps": [{"mouse": "move", "x": 1, "y": 2, "button": "left"}]})", "does not take"},
        {R"({"steps": [{"touch": "down", "x": 1, "y": 2}]})", "\"finger\""},
        {R"({"steps": [{"touch": "tap", "finger": 1, "x": 1, "y": 2}]})", "down, move or up"},
        {R"({"steps": [{"key": "Escape", "action": "hold"}]})", "down or up"},
        {R"({"steps": [{"devui": "Reload", "action": "click"}]})", "press"},
        {R"({"steps": [{"dt": 0}]})", "above 0"},
        {R"({"steps": [{"screen": [540.5, 1170]}]})", "whole pixels"},
        {R"({"steps": [{"scroll": "up"}]})", "notches"},
        {R"({"steps": [{"expect": {}}]})", "\"expect\""},
        {R"({"steps": [{"slider": "AudioVolumeSlider"}]})", "\"value\""},
        {R"({"steps": [{"social": "toggle"}]})", "hide or show"},
        {R"({"steps": [{"drag": "StartButton", "dx": 10}]})", "\"dx\" and \"dy\""},
        {R"({"steps": [{"drag": "StartButton", "dx": 1, "dy": 1, "speed": 2}]})", "only"},
        {R"({"replay": {"format": 2}, "steps": []})", "\"format\""},
        {R"({"replay": {"format": 1, "seed": -1}, "steps": []})", "\"seed\""},
        {R"({"replay": {"format": 1, "seed": 1, "dt": 0.01, "screen": [540, 1170], "prefs": {"ints": {"a": 1.5}, "floats": {}}}, "steps": []})",
         "\"a\" is damaged"},
        // A cut or damaged file names the step it broke in.
        {R"({"steps": [{"wait": 1}, {"frames": 2}, {"fra)", "step 3: not valid JSON (the file ends inside it)"},
        {R"({"steps": [{"wait": 1}, {"frames": 2},)", "step 3: not valid JSON (the file ends before it)"},
        {R"({"steps": [{"wait": 1}, {"frames" 2}]})", "step 2: not valid JSON (the text is damaged at byte"},
        {R"({"replay": {"format": 1, "se)", "script: not valid JSON (the file ends before the steps)"},
    };
    for (const Case& c : cases) {
        ScriptParse p = ParseScript(c.text);
        // Good steps ahead of the broken one are dropped too, so a damaged file is not played up
        // to the point of damage.
        EXPECT_TRUE(p.steps.empty()) << c.text;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << c.text << "\n" << p.error;
    }
}

TEST(Script, ProbeValuesMatchWithinFloatRoundingOnly) {
    struct Case {
        json got, want;
        bool match;
    };
    // Numbers may differ a little: 15.66667 and 15.666668 are 0.000002 apart and match, while 15.6
    // is too far off. An integer may match a float, but null is not 0 and true is not 1. Arrays
    // need equal lengths, and a key missing from the value found is a mismatch.
    const Case cases[] = {
        {1.0, 1, true},
        {15.66667, 15.666668, true},
        {15.66667, 15.6, false},
        {json::array({1.0, 2.0}), json::array({1.0, 2.00001}), true},
        {json::array({1.0, 2.0}), json::array({1.0}), false},
        {json{{"a", 1}}, json{{"a", 1}, {"b", 2}}, false},
        {"Menu", "Menu", true},
        {"Menu", "End", false},
        {nullptr, 0, false},
        {true, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ProbeValuesMatch(c.got, c.want), c.match) << c.got << " vs " << c.want;
}

TEST(Script, ExpectStopsAtTheFirstProbeThatDiffers) {
    test::TestRuntime t;
    int a = 1, b = 2;
    Probes& probes = t.runtime.Service<Probes>();
    probes.Add("a", [&](const std::string&) { return json(a); });
    probes.Add("b", [&](const std::string&) { return json(b); });
    NoWidgets driver(t.runtime);
    std::ostringstream out;
    // Each call parses its own text and gets a new runner, but the runtime and the probes are
    // shared, so frames run by one call stay counted in the next.
    auto run = [&](const char* text) {
        ScriptParse p = ParseScript(text);
        EXPECT_TRUE(p.error.empty()) << p.error;
        ScriptRunner r(p.steps, t.runtime, driver, out);
        while (r.Advance(0.02) == ScriptRunner::Status::Running) t.runtime.Frame(0.02);
        return std::make_pair(r.exitCode(), r.message());
    };
    EXPECT_EQ(run(R"({"steps": [{"expect": {"a": 1, "b": 2}}]})").first, 0);
    // Both probes differ, a with 1 against 3 and b with 2 against 4, but the message names only a.
    // The expect is the second step, after the frames.
    auto [code, message] = run(R"({"steps": [{"frames": 1}, {"expect": {"a": 3, "b": 4}}]})");
    EXPECT_EQ(code, 4);
    EXPECT_EQ(message, "script step 2 (expect): a is 1, expected 3");
    // A probe that does not exist is a mistake in the script and gives 2, unlike a value that
    // differs, which gives 4.
    std::tie(code, message) = run(R"({"steps": [{"expect": {"c": 1}}]})");
    EXPECT_EQ(code, 2);
    EXPECT_NE(message.find("unknown probe \"c\""), std::string::npos);
}

// Recordings of real play in a window (scripts/record-by-hand): each must still pass
// through the states it was recorded in and end where it did.
TEST(Replays, RecordingsOfRealPlayEndWhereTheyDid) {
    const fs::path dir = fs::path(RAINWAND_SOURCE_DIR) / "tests/data/replays";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++seen;
        const std::string text = ReadAll(entry.path());
        // A scripted pointer is recorded as a touch, as the next test shows, so a mouse press
        // tells a recording made in a window from one made by a script.
        EXPECT_NE(text.find(R"("mouse":"down")"), std::string::npos) << entry.path() << " is not a windowed recording";
        test::ScriptRun run = test::RunScriptFile(entry.path().string());
        EXPECT_EQ(run.exitCode, 0) << entry.path() << "\n" << run.out;
    }
    // Without this, an empty folder would pass, because the loop would have checked nothing.
    EXPECT_GE(seen, 3);
}

// The text is kept apart from the file, so a test can overwrite the file with a damaged copy and
// still start again from the recording as it was made.
struct RecordedRun {
    std::string file, text;
};

// Any older file goes first, so that a failed run cannot pass off an earlier recording as its own.
// A failure is noted with EXPECT because ASSERT does not compile in a function that returns a
// value; the caller then has to check the text.
RecordedRun RecordScript(const std::string& name, const std::string& script) {
    RecordedRun r{test::TempPath(name + "-recording.json"), {}};
    std::remove(r.file.c_str());
    test::ScriptRun run = test::RunScript(name, script, "--seed 9 --record " + test::ShellQuote(r.file));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    r.text = ReadAll(r.file);
    return r;
}

TEST(Replays, AScriptedSessionRecordedReplaysToTheSameEndAndADifferenceIsNamed) {
    const RecordedRun rec = RecordScript("rec-run", R"({"steps": [
        {"set": {"prefs.CurrentLevel": 1, "prefs.MaxAvailableLevel": 1}},
        {"click": "StartButton"},
        {"pointer": "down", "x": 400, "y": 700}, {"frames": 1},
        {"pointer": "move", "x": 330, "y": 700}, {"wait": 0.5}, {"pointer": "up", "x": 330, "y": 700},
        {"pointer": "down", "x": 100, "y": 700}, {"wait": 1.5}, {"pointer": "up", "x": 100, "y": 700},
        {"wait": 2}
    ]})");
    ASSERT_NE(rec.text.find(R"("seed":9)"), std::string::npos) << rec.text;
    // The scripted pointer's move to 330, 700 comes out as a touch by finger 1000, with its
    // coordinates written as decimals.
    ASSERT_NE(rec.text.find(R"({"touch":"move","finger":1000,"x":330.0,"y":700.0})"), std::string::npos);
    test::ScriptRun replay = test::RunScriptFile(rec.file);
    EXPECT_EQ(replay.exitCode, 0) << replay.out;

    // The same file with one end value changed: exit 4, naming the probe.
    std::string changed = rec.text;
    const std::string at = R"("level":1,)";
    // Searching from the end finds the value in the closing expect step. Changing an earlier match
    // could alter a different check and stop the replay elsewhere.
    const auto pos = changed.rfind(at);
    ASSERT_NE(pos, std::string::npos);
    changed.replace(pos, at.size(), R"("level":2,)");
    std::ofstream(rec.file) << changed;
    replay = test::RunScriptFile(rec.file);
    EXPECT_EQ(replay.exitCode, 4);
    EXPECT_NE(replay.out.find("(expect): level is 1, expected 2"), std::string::npos) << replay.out;

    // Cut short: one line naming the step, exit 2, nothing played.
    std::ofstream(rec.file) << rec.text.substr(0, rec.text.size() / 2);
    replay = test::RunScriptFile(rec.file);
    EXPECT_EQ(replay.exitCode, 2);
    EXPECT_EQ(std::count(replay.out.begin(), replay.out.end(), '\n'), 1) << replay.out;
    // The step's number is left open, since where half the text falls depends on how long the
    // recording is.
    EXPECT_NE(replay.out.find("rainwand: script step "), std::string::npos) << replay.out;
    std::remove(rec.file.c_str());
}

TEST(Replays, SaveReplayWritesTheSessionSoFarBesideTheRecording) {
    const std::string dir = test::TempPath("save-replay/");
    // A saved file left from an earlier run would be counted below and break the expected total of
    // one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The session goes on for a second after the save, so the saved file has to end correctly at
    // an earlier point than end.json.
    test::ScriptRun run = test::RunScript("save-replay", R"({"steps": [
        {"click": "StartButton"}, {"wait": 1}, {"key": "Escape"}, {"devui": "Save replay"}, {"wait": 1}
    ]})", "--record " + test::ShellQuote(dir + "end.json"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only the final recording is skipped. Anything else in the folder must be a saved replay,
        // so a stray file fails the name check.
        if (name == "end.json") continue;
        ++saved;
        EXPECT_TRUE(name.starts_with("replay-")) << name;
        // The press itself is not part of it, so that a replay does not save again.
        EXPECT_EQ(ReadAll(entry.path()).find("Save replay"), std::string::npos);
        EXPECT_EQ(test::RunScriptFile(entry.path().string()).exitCode, 0) << name;
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(test::RunScriptFile(dir + "end.json").exitCode, 0);
    fs::remove_all(dir);
}

// Past a minute, "Save replay" starts at the latest scene load a minute or more back
// (the claim's restart here), from the store, clock, random numbers and input held
// then, and still ends where the session was.
TEST(Replays, SaveReplayAfterAMinuteStartsAtASceneLoadAndEndsTheSame) {
    const std::string dir = test::TempPath("save-minute/");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // After the click on ClaimButton the fixed waits add up to 55.2 seconds (2 + 0.4 + 1.3 + 1.5 +
    // 50). The two until steps must supply the rest of the minute, or the load made by the claim
    // would be too recent to start from. Shortening this part can therefore break the test.
    test::ScriptRun run = test::RunScript("save-minute", R"({"steps": [
        {"click": "StartButton"}, {"wait": 0.5},
        {"pointer": "down", "x": 400, "y": 700}, {"frames": 1}, {"pointer": "up", "x": 400, "y": 700},
        {"until": "Watering"}, {"wait": 1.5},
        {"pointer": "down", "x": 270, "y": 600}, {"until": "End"}, {"pointer": "up", "x": 270, "y": 600},
        {"wait": 2}, {"click": "ClaimButton"}, {"wait": 2},
        {"click": "StartButton"},
        {"pointer": "down", "x": 400, "y": 700}, {"frames": 1}, {"pointer": "move", "x": 300, "y": 700}, {"wait": 0.4},
        {"pointer": "down", "x": 100, "y": 700}, {"wait": 1.3}, {"pointer": "up", "x": 100, "y": 700},
        {"until": "Watering"}, {"wait": 1.5},
        {"pointer": "down", "x": 270, "y": 600}, {"until": "End"}, {"pointer": "up", "x": 270, "y": 600},
        {"wait": 50}, {"key": "Escape"}, {"devui": "Save replay"}
    ]})", "--seed 21 --record " + test::ShellQuote(dir + "end.json"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("replay-")) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    const json head = json::parse(ReadAll(saved[0]))["replay"];
    ASSERT_TRUE(head.contains("start")) << head.dump();
    EXPECT_EQ(head["start"]["scene"], "MainScene");
    // The clock must carry on from the first level's play, so a start time near zero would mean it
    // was not restored.
    EXPECT_GT(head["start"]["time"]["time"].get<double>(), 10);
    EXPECT_EQ(head["prefs"]["ints"]["CurrentLevel"], 1);  // the store as the claim left it
    const json whole = json::parse(ReadAll(dir + "end.json"));
    // Fewer steps than in the full recording show that the play before the load was left out.
    EXPECT_LT(json::parse(ReadAll(saved[0]))["steps"].size(), whole["steps"].size());
    test::ScriptRun replay = test::RunScriptFile(saved[0].string());
    EXPECT_EQ(replay.exitCode, 0) << replay.out;

    // A damaged start is refused in one line.
    std::string text = ReadAll(saved[0]);
    const auto at = text.find(R"("random":")");
    ASSERT_NE(at, std::string::npos);
    // The text searched for is 10 characters long, so the extra letter lands just inside the
    // value's opening quote. The file remains valid JSON, and the refusal has to come from the
    // check of the start itself.
    text.insert(at + 10, "x");
    std::ofstream(saved[0]) << text;
    replay = test::RunScriptFile(saved[0].string());
    EXPECT_EQ(replay.exitCode, 2);
    EXPECT_NE(replay.out.find("\"start\" is damaged"), std::string::npos) << replay.out;
    fs::remove_all(dir);
}

TEST(Replays, TheRecordOptionIsRefusedOverTheScriptItPlays) {
    // The test does not create a.json, yet the error must name the option, so the clash of names
    // has to be noticed without relying on the script's contents.
    test::ExeResult r = test::RunRainwand("--headless --script a.json --record a.json", true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("--record"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace rw::app
