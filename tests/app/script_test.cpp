/*
 * Checks JSON scripts from their text to the end of a run. The first two tests give ParseScript
 * bad input and look for a fragment of its error. The later ones use ScriptHarness, which parses a
 * script, then alternates ScriptRunner::Advance with a runtime frame until the status leaves
 * Running. FakeDriver logs input as strings and printed probes land in a string stream, so a test
 * can compare events, output and frame count.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "platform/probes.h"
#include "support/test_runtime.h"

namespace rw::app {
namespace {

TEST(Script, BadScriptsNameTheStepAndTheFault) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"[", "not valid JSON"},
        {R"({"step": []})", "{\"steps\""},
        {R"({"steps": [{"wait": 1}, {"jump": 2}]})", "step 2 {\"jump\":2}: unknown action"},
        {R"({"steps": [{"wait": -1}]})", "step 1"},
        {R"({"steps": [{"frames": 1.5}]})", "whole number"},
        {R"({"steps": [{"until": "Playing"}]})", "Menu, Intro"},
        {R"({"steps": [{"pointer": "down", "x": 3}]})", "\"x\" and \"y\""},
        {R"({"steps": [{"key": "Space"}]})", "Escape"},
        {R"({"steps": [{"app": "sleep"}]})", "pause"},
        {R"({"steps": [{"print": "phase"}]})", "list of probe names"},
        {R"({"steps": [{"set": {}}]})", "\"set\""},
        {R"({"steps": [{"devui": ""}]})", "label of a developer overlay button"},
    };
    for (const Case& c : cases) {
        ScriptParse p = ParseScript(c.text);
        // Parsing is all or nothing: the valid wait before the unknown jump must not survive as a
        // partial list.
        EXPECT_TRUE(p.steps.empty());
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

// Nesting is refused at parse time, where nothing has walked the tree yet (a dump for
// the message or the copy of a `set` value used to overflow the stack); two actions
// in one step and a number no double holds are named as what they are; a name that
// carries a newline or an escape stays on the message's one line.
TEST(Script, DeepNestingNumbersOutOfRangeAndRawNamesAreNamedInOneLine) {
    auto nested = [](int depth, const std::string& inside) {
        // nested(2, "1") gives [[1]].
        return std::string(depth, '[') + inside + std::string(depth, ']');
    };
    const struct {
        // Owns its text, because some rows are concatenated at run time; a pointer into those
        // temporaries would dangle.
        std::string text;
        const char* mentions;
    } cases[] = {
        {R"({"steps": )" + nested(100000, "") + "}", "nested deeper than 64"},
        {R"({"steps": [{"set": {"prefs.Gold": )" + nested(20000, "1") + "}}]}", "nested deeper than 64"},
        {R"({"steps": [{"wait": 1, "click": "StartButton"}]})", "has one action, this one has \"wait\" and \"click\""},
        {R"({"steps": [{"until": "Menu", "print": ["phase"]}]})", "\"until\" and \"print\""},
        {R"({"steps": [{"wait": 1e999}]})", "a number out of range"},
        {"{\"steps\": [{\"ju\\nmp\\u001b[2J\": 1}]}", "unknown action \"ju\\nmp\\x1b[2J\""},
    };
    for (const auto& c : cases) {
        ScriptParse p = ParseScript(c.text);
        EXPECT_TRUE(p.steps.empty());
        // Cut to 200 characters so that a failure which echoes the huge input stays readable.
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error.substr(0, 200);
        // JSON decodes the last row's escapes into a real newline and escape byte, so the message
        // has to escape them again.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
        EXPECT_EQ(p.error.find('\x1b'), std::string::npos);
    }
    // Real scripts nest a few levels: 64 is allowed.
    EXPECT_TRUE(ParseScript(R"({"steps": [{"print": ["phase"]}]})" + std::string()).error.empty());
    // Exactly at the limit: the root object, the steps array, the step and the set object make 4
    // levels, and 60 arrays bring it to 64.
    ScriptParse deepest = ParseScript(R"({"steps": [{"set": {"prefs.Gold": )" + nested(60, "1") + "}}]}");
    EXPECT_TRUE(deepest.error.empty()) << deepest.error;
}

struct FakeDriver : ScriptDriver {
    std::vector<std::string> events;
    void Pointer(const std::string& a, Vec2 p) override {
        // Coordinates are truncated to whole numbers, so expected events need no decimals.
        events.push_back(a + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void Key(const std::string& k, bool down) override { events.push_back(k + (down ? " down" : " up")); }
    // Knows one widget; any other name fills in why and returns nullopt, which is how a click step
    // is made to fail.
    std::optional<Vec2> WidgetCenter(const std::string& name, std::string& why) override {
        if (name == "StartButton") return Vec2{270, 900};
        why = "no visible widget named \"" + name + "\"";
        return std::nullopt;
    }
};

struct ScriptHarness {
    test::TestRuntime t;
    FakeDriver driver;
    std::ostringstream out;
    long long frames = 0;
    ScriptRunner::Status Go(const std::string& text, ScriptRunner* keep = nullptr) {
        ScriptParse p = ParseScript(text);
        EXPECT_TRUE(p.error.empty()) << p.error;
        runner = std::make_unique<ScriptRunner>(p.steps, t.runtime, driver, out);
        ScriptRunner::Status s;
        // Advance comes before the frame, so the call that ends the script adds no frame to the
        // count. The cap stops a script that never finishes; s is then still Running, which
        // matches neither Done nor Failed.
        while ((s = runner->Advance(0.02)) == ScriptRunner::Status::Running && frames < 100000) {
            t.runtime.Frame(0.02);
            ++frames;
        }
        return s;
    }
    // Kept after Go so that tests can read the exit code and message. Declared last, it is
    // destroyed before the runtime, driver and stream it was given.
    std::unique_ptr<ScriptRunner> runner;
};

TEST(Script, StepsDriveFramesInputAndProbes) {
    ScriptHarness r;
    int value = 4;
    r.t.runtime.Service<Probes>().Add(
        "thing.value", [&](const std::string&) { return nlohmann::json(value); },
        [&](const std::string&, const nlohmann::json& v) -> std::string {
            // A non-empty return is the refusal text; an empty one means the value was taken.
            if (!v.is_number_integer()) return "thing.value takes an integer";
            value = v.get<int>();
            return "";
        });
    auto s = r.Go(R"({"steps": [
        {"frames": 3}, {"wait": 0.1}, {"click": "StartButton"},
        {"pointer": "down", "x": 10, "y": 20}, {"key": "Escape"},
        {"set": {"thing.value": 9}}, {"print": ["thing.value"]}]})");
    EXPECT_EQ(s, ScriptRunner::Status::Done);
    // 3 frames, 5 frames of 0.02 s, two for the click and two for the key.
    EXPECT_EQ(r.frames, 3 + 5 + 2 + 2);
    EXPECT_EQ(r.driver.events, (std::vector<std::string>{"down 270,900", "up 270,900", "down 10,20", "Escape down", "Escape up"}));
    // Prints 9 and not the initial 4, since set has already run when print reads the probe.
    EXPECT_EQ(r.out.str(), "{\"thing.value\":9}\n");
}

TEST(Script, FailuresExitWithTheirCodes) {
    {
        ScriptHarness r;
        // The script parses cleanly; the unknown probe name comes to light only when the step
        // runs.
        EXPECT_EQ(r.Go(R"({"steps": [{"print": ["nope"]}]})"), ScriptRunner::Status::Failed);
        EXPECT_EQ(r.runner->exitCode(), 2);
        EXPECT_NE(r.runner->message().find("step 1 (print): unknown probe \"nope\""), std::string::npos);
    }
    {
        ScriptHarness r;
        EXPECT_EQ(r.Go(R"({"steps": [{"click": "Missing"}]})"), ScriptRunner::Status::Failed);
        EXPECT_EQ(r.runner->exitCode(), 2);
    }
    {
        ScriptHarness r;
        // The phase stays Menu, so waiting for End can only time out, which has its own exit code,
        // 3 instead of 2.
        r.t.runtime.Service<Probes>().Add("phase", [](const std::string&) { return nlohmann::json("Menu"); });
        EXPECT_EQ(r.Go(R"({"steps": [{"wait": 0.04}, {"until": "End", "timeout": 1}]})"), ScriptRunner::Status::Failed);
        EXPECT_EQ(r.runner->exitCode(), 3);
        EXPECT_NE(r.runner->message().find("step 2 (until)"), std::string::npos);
        // The timeout counts from the start of its own step: 0.04 s of waiting is 2 frames, then 1
        // s at 0.02 s is 50 more.
        EXPECT_EQ(r.frames, 2 + 50);
    }
}

}  // namespace
}  // namespace rw::app
