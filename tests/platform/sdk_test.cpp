#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/sdk.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using Lines = std::vector<std::string>;

// Starts the SDKs at creation as the game's controller does: analytics, then the
// social SDK, initialising it only when it is not yet, and standing the game
// still while the SDK reports it hidden.
struct Starter : Component {
    std::vector<std::string>* log;
    explicit Starter(std::vector<std::string>& l) : log(&l) {}
    void OnCreate() override {
        Runtime& rt = runtime();
        rt.Service<Analytics>().Initialize();
        Social& social = rt.Service<Social>();
        if (social.IsInitialized()) {
            social.ActivateApp();
            return;
        }
        social.Init(
            [this, &social] {
                if (social.IsInitialized()) social.ActivateApp();
                else log->push_back("social failed");
            },
            [&rt](bool shown) { rt.time().timeScale = shown ? 1.0f : 0.0f; });
    }
};

struct SdkFixture : ::testing::Test {
    std::vector<std::string> gameLog;
    test::TestRuntime t;
    SdkFixture() {
        t.runtime.RegisterScene("Game", [this](Scene& s) {
            s.CreateObject("GameController").AddComponent<Starter>(gameLog);
        });
    }
    SdkCalls& calls() { return t.runtime.Service<SdkCalls>(); }
    void Reload() {
        calls().Clear();
        t.runtime.LoadSceneNow("Game");
    }
};

TEST_F(SdkFixture, InitialisesOnceAndActivatesOnEveryLoad) {
    Reload();
    EXPECT_EQ(calls().lines(), (Lines{"Analytics.Initialize", "Social.IsInitialized", "Social.Init",
                                      "Social.InitComplete", "Social.IsInitialized", "Social.ActivateApp"}));
    EXPECT_TRUE(t.runtime.Service<Analytics>().initialized());
    Reload();  // a scene reload after a level: the social SDK is still up
    EXPECT_EQ(calls().lines(), (Lines{"Analytics.Initialize", "Social.IsInitialized", "Social.ActivateApp"}));
    EXPECT_EQ(t.runtime.Service<Social>().activations(), 2);
    EXPECT_TRUE(gameLog.empty());
}

TEST_F(SdkFixture, PauseAndFocusLossHideTheGameOnceUntilBothAreOver) {
    Reload();
    calls().Clear();
    Social& social = t.runtime.Service<Social>();
    t.runtime.Focus(false);
    t.runtime.Pause(true);
    EXPECT_FLOAT_EQ(t.runtime.time().timeScale, 0);
    EXPECT_FALSE(social.gameShown());
    t.runtime.Pause(false);  // still unfocused: still hidden
    EXPECT_FLOAT_EQ(t.runtime.time().timeScale, 0);
    t.runtime.Focus(true);
    EXPECT_FLOAT_EQ(t.runtime.time().timeScale, 1);
    t.runtime.Pause(true);
    t.runtime.Pause(false);
    EXPECT_EQ(calls().lines(), (Lines{"Social.Hidden", "Social.Shown", "Social.Hidden", "Social.Shown"}));
    // Time stands still while hidden: a frame moves no game time.
    t.runtime.Pause(true);
    const double before = t.runtime.time().time;
    t.Frames(3);
    EXPECT_EQ(t.runtime.time().time, before);
    t.runtime.Pause(false);
    // Installing again adds no second observer.
    Social::Install(t.runtime);
    calls().Clear();
    t.runtime.Pause(true);
    EXPECT_EQ(calls().lines(), (Lines{"Social.Hidden"}));
}

TEST_F(SdkFixture, AFailedStartStillCompletesAndReportsNothingAfter) {
    t.runtime.Service<Social>().failNextInit = true;
    Reload();
    EXPECT_EQ(gameLog, (Lines{"social failed"}));
    EXPECT_EQ(calls().lines(), (Lines{"Analytics.Initialize", "Social.IsInitialized", "Social.Init",
                                      "Social.InitComplete", "Social.IsInitialized"}));
    calls().Clear();
    t.runtime.Pause(true);
    EXPECT_TRUE(calls().lines().empty());
    EXPECT_FLOAT_EQ(t.runtime.time().timeScale, 1);
    // The next load tries again, and succeeds.
    t.runtime.Pause(false);
    Reload();
    EXPECT_EQ(calls().lines().back(), "Social.ActivateApp");
}

}  // namespace
}  // namespace rw
