/*
 * Drives the game's main scene through its menus, the start of a run, the result panel and the
 * reload after a claim, and checks what the player sees and what is stored. Each test calls Start
 * first, often with a seeded store, and then acts through clicks, presses or direct calls on the
 * game controller. Results are read from labels, visibility and probes. The running game's
 * preferences and the saved store are checked separately, because a write reaches the saved one
 * only when something saves. Work such as a scene load or a level rebuild is deferred, so frames
 * must pass before its result is checked.
 */
#include <gtest/gtest.h>

#include "audio/audio_player.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/probes.h"
#include "platform/sdk/sdk.h"
#include "player/player_controller.h"
#include "support/game_fixture.h"

namespace rw {
namespace {

using test::GameFixture;
using Flow = GameFixture;

// On the first level the start button leads to the intro, and it takes a separate press to make
// the run active.
TEST_F(Flow, FreshStartShowsLevelOneAndNoGoldThenTheTutorialStartsTheRun) {
    Start();
    EXPECT_EQ(Label("LevelNameText"), "Level 1");
    EXPECT_EQ(Label("GoldText"), "0");
    EXPECT_EQ(Probe("phase"), "Menu");
    EXPECT_FALSE(Visible("TutorialCanvas"));
    Click("StartButton");
    // The start tap does not count as the intro's first press.
    EXPECT_EQ(Probe("phase"), "Intro");
    EXPECT_TRUE(Visible("TutorialCanvas"));
    EXPECT_FALSE(Visible("MenuCanvas"));
    ScriptedInput in(rt().Service<Input>());
    in.PointerDown({100, 700});
    Frames(1);
    EXPECT_EQ(Probe("phase"), "Active");
    EXPECT_FALSE(Visible("TutorialCanvas"));
    // A second start of the run changes nothing.
    gc().SetGameActive();
    EXPECT_EQ(Probe("phase"), "Active");
}

// Stored levels count from zero and labels from one, so a stored 2 reads as Level 3. Levels after
// the first skip the intro.
TEST_F(Flow, LaterLevelsStartAtOnceAndTheStoredLevelIsClampedIntoTheList) {
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 2);
        s.SetInt("MaxAvailableLevel", 2);
        s.SetInt("Gold", 120);
    });
    EXPECT_EQ(Label("LevelNameText"), "Level 3");
    EXPECT_EQ(Label("GoldText"), "120");
    Click("StartButton");
    EXPECT_EQ(Probe("phase"), "Active");
    EXPECT_FALSE(Visible("TutorialCanvas"));

    // Only a damaged store says these: the game plays, and the menus name, levels of
    // the list.
    struct Case {
        int current, max;
        const char* name;
        int level;
    };
    // 75 is pulled down to 59, the last index, and -5 up to 0.
    for (const Case c : {Case{75, 80, "Finale", 59}, Case{-5, 3, "Level 1", 0}}) {
        SCOPED_TRACE(c.current);
        // The previous runtime has to go before Start builds another from the new store.
        rt_.reset();
        Start([&c](PreferencesStore& s) {
            s.SetInt("CurrentLevel", c.current);
            s.SetInt("MaxAvailableLevel", c.max);
        });
        EXPECT_EQ(Probe("level"), c.level);
        EXPECT_NE(gc().LevelObject(), nullptr);
        EXPECT_EQ(Label("LevelNameText"), c.name);
        Click("LevelsButton");
        EXPECT_EQ(Label("LevelNumberText"), c.name);
        // The comparison only separates these two cases: at 59 there is nothing further, and at 0
        // with 3 unlocked there is.
        EXPECT_EQ(Visible("NextLevelButton"), c.level < 3) << "no step past the last level";
    }
}

// Knows judges the form of a name, not whether the widget exists in the scene. The placement keys
// run from 0 to 24, a widget name may contain a dot, and an empty widget name or an unlisted part
// is refused.
TEST_F(Flow, ProbesAnswerOnlyToTheKeysAndWidgetPartsTheGameHas) {
    Start();
    const Probes& p = rt().Service<Probes>();
    for (const char* name : {"prefs.Gold", "prefs.PlacementFlowerIndex_24", "ui.StartButton.visible", "ui.Gold.Text.text",
                             "ui.NoSuchWidget.text"})
        EXPECT_TRUE(p.Knows(name)) << name;
    for (const char* name :
         {"prefs.Bogus", "prefs.PlacementFlowerIndex_25", "prefs.", "ui.StartButton", "ui.GoldText.colour", "ui..text"})
        EXPECT_FALSE(p.Knows(name)) << name;
    EXPECT_EQ(Probe("ui.NoSuchWidget.text"), nullptr);  // nothing to tell, in this scene
}

TEST_F(Flow, LevelMenuStepsRepeatsAndChoosesOneFrameLater) {
    Start([](PreferencesStore& s) { s.SetInt("MaxAvailableLevel", 10); });
    Click("LevelsButton");
    EXPECT_EQ(Label("LevelNumberText"), "Level 1");
    // The menu opens on the current level, here the first, so there is nothing before it and
    // nothing new to choose.
    EXPECT_FALSE(Visible("PreviousLevelButton"));
    EXPECT_TRUE(Visible("NextLevelButton"));
    EXPECT_FALSE(Visible("ChooseLevelButton"));

    // One step at the press, then after more than 0.5 s one step per more than 0.1 s.
    Press("NextLevelButton");
    Frames(1);
    EXPECT_EQ(Label("LevelNumberText"), "Level 2");
    Seconds(0.5);
    // This is frame 31 counted from the press: the delay has just run out and no repeat has come
    // yet.
    EXPECT_EQ(Label("LevelNumberText"), "Level 2");
    // At 60 frames a second the delay is over at frame 31 (more than 0.5 s) and the
    // repeats come 7 frames apart (more than 0.1 s each): frames 38, 45, ...
    Frames(10);
    // Frame 41: the repeat at 38 has come and the one at 45 has not.
    EXPECT_EQ(Label("LevelNumberText"), "Level 3");
    Frames(7);
    EXPECT_EQ(Label("LevelNumberText"), "Level 4");
    Seconds(2);  // runs to the top and stops there
    // The seven steps left from Level 4 need 49 of these 120 frames. The rest show that the repeat
    // stops at index 10, the highest unlocked.
    EXPECT_EQ(Label("LevelNumberText"), "Level 11");
    EXPECT_FALSE(Visible("NextLevelButton"));
    Release();
    Frames(2);
    EXPECT_TRUE(Visible("ChooseLevelButton"));

    // A Ref turns false once its object is destroyed, which makes the removal of the old level
    // testable.
    Ref<GameObject> oldLevel(gc().LevelObject());
    Click("ChooseLevelButton");
    EXPECT_EQ(rt().prefs().GetInt("CurrentLevel"), 10);
    // The chosen level is now the current one, so the button has nothing to offer.
    EXPECT_FALSE(Visible("ChooseLevelButton"));
    Frames(1);  // the new level is built one frame after the old one went
    EXPECT_FALSE(oldLevel) << "the old level is gone";
    EXPECT_NE(gc().LevelObject(), nullptr);
    Click("LevelMenuBackButton");
    EXPECT_EQ(Label("LevelNameText"), "Level 11");
}

// Index 59 is named Finale instead of Level 60, while the one before it keeps its number.
TEST_F(Flow, TheLastLevelIsTheFinale) {
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 59);
        s.SetInt("MaxAvailableLevel", 59);
    });
    EXPECT_EQ(Label("LevelNameText"), "Finale");
    Click("LevelsButton");
    EXPECT_EQ(Label("LevelNumberText"), "Finale");
    Click("PreviousLevelButton");
    EXPECT_EQ(Label("LevelNumberText"), "Level 59");
}

// The two buttons take turns: the one that switches left-handed play on shows only while it is
// off. The tutorial then picks its hints by the new setting without a reload.
TEST_F(Flow, SettingsSwitchHandednessAndTheTutorialFollows) {
    Start();
    Click("SettingsButton");
    EXPECT_TRUE(Visible("LeftHandedOnButton"));
    EXPECT_FALSE(Visible("LeftHandedOffButton"));
    Click("LeftHandedOnButton");
    EXPECT_EQ(rt().prefs().GetInt("LeftHanded"), 1);
    EXPECT_FALSE(Visible("LeftHandedOnButton"));
    EXPECT_TRUE(Visible("LeftHandedOffButton"));
    Click("SettingsBackButton");
    Click("StartButton");
    EXPECT_TRUE(Visible("MoveHintLeftHanded"));
    EXPECT_TRUE(Visible("ChargeHintLeftHanded"));
    EXPECT_FALSE(Visible("MoveHint"));
    EXPECT_FALSE(Visible("ChargeHint"));
}

// The win unlocks the next level at once, while the gold is banked only by the claim.
TEST_F(Flow, WinningFillsThePanelUnlocksAndTheClaimBanksSavesAndReloads) {
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 3);
        s.SetInt("MaxAvailableLevel", 3);
        s.SetInt("Gold", 120);
    });
    Click("StartButton");
    gc().FlowerBlossomed(-1, 3);  // three initial flowers at their reward
    const int flowerGold = 3 * gc().InitialFlowerBlossomReward;
    // Read with the index of the level being played, since Endgame moves CurrentLevel on to 4.
    const int levelGold = gc().LevelWinGold[3];
    gc().Endgame(true);
    EXPECT_EQ(Probe("phase"), "End");
    EXPECT_EQ(Label("SessionGoldText"), std::to_string(flowerGold));
    EXPECT_EQ(Label("LevelCompletedGoldText"), std::to_string(levelGold));
    EXPECT_EQ(Label("TotalGoldText"), std::to_string(flowerGold + levelGold));
    EXPECT_TRUE(Visible("WinRibbon"));
    EXPECT_FALSE(Visible("LostRibbon"));
    EXPECT_EQ(rt().prefs().GetInt("CurrentLevel"), 4);
    EXPECT_EQ(rt().prefs().GetInt("MaxAvailableLevel"), 4);
    auto played = Probe("sounds.played");
    EXPECT_EQ(played.back(), "win");
    // The panel grows in, so its full scale is checked only after this time.
    Seconds(1.1);
    EXPECT_EQ(gc().endgameResultPanel->localScale(), Vec3(1));

    // The reload destroys the controller, so this reference going false proves that a new scene
    // was built.
    Ref<GameObject> before = &gc().gameObject();
    Click("ClaimButton");
    Frames(1);  // the reload happens at the start of the next frame
    EXPECT_FALSE(before);
    EXPECT_EQ(Probe("phase"), "Menu");
    EXPECT_EQ(Label("GoldText"), std::to_string(120 + flowerGold + levelGold));
    PreferencesStore saved = SavedStore();
    EXPECT_EQ(saved.GetInt("Gold"), 120 + flowerGold + levelGold);
    EXPECT_EQ(saved.GetInt("CurrentLevel"), 4);
    // The claim stores the growth of all 25 placements along with the gold.
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(saved.HasKey("PlacementFlowerScale_" + std::to_string(i))) << i;
}

// The cases are a loss on the newest level, a win on one already passed, and a win on the last.
// None may move CurrentLevel or MaxAvailableLevel.
TEST_F(Flow, LosingEarnsNothingAndOlderOrLastLevelsUnlockNothing) {
    struct Case {
        int current, max;
        bool win;
    };
    for (Case c : {Case{2, 2, false}, Case{1, 5, true}, Case{59, 59, true}}) {
        SCOPED_TRACE(c.current);
        rt_.reset();
        Start([c](PreferencesStore& s) {
            s.SetInt("CurrentLevel", c.current);
            s.SetInt("MaxAvailableLevel", c.max);
            s.SetInt("Gold", 7);
        });
        gc().Endgame(c.win);
        EXPECT_EQ(rt().prefs().GetInt("CurrentLevel"), c.current);
        EXPECT_EQ(rt().prefs().GetInt("MaxAvailableLevel"), c.max);
        if (!c.win) {
            EXPECT_EQ(Label("TotalGoldText"), "0");
            EXPECT_TRUE(Visible("LostRibbon"));
            EXPECT_FALSE(Visible("WinRibbon"));
            EXPECT_EQ(Probe("sounds.played").back(), "lose");
        }
        Click("ClaimButton");
        Frames(1);
        // No flower blossomed, so a win adds only the level's own gold to the 7. CurrentLevel did
        // not move, so c.current still picks the right entry.
        EXPECT_EQ(SavedStore().GetInt("Gold"), c.win ? 7 + gc().LevelWinGold[c.current] : 7);
    }
}

// A preference write stays in memory until a pause, a loss of focus or another save, so each step
// compares the saved store with the latest write.
TEST_F(Flow, PauseAndFocusLossSaveTheStoreAndAKillLosesUnsavedWrites) {
    Start();
    Click("LevelsButton");
    rt().prefs().SetInt("CurrentLevel", 1);  // as a choice would
    EXPECT_FALSE(SavedStore().HasKey("CurrentLevel"));
    rt().Pause(true);
    EXPECT_EQ(SavedStore().GetInt("CurrentLevel"), 1);
    // Written while paused, after the save, so it would show up in the saved store if resuming
    // saved.
    rt().prefs().SetInt("Gold", 3);
    rt().Pause(false);  // resuming does not save
    EXPECT_FALSE(SavedStore().HasKey("Gold"));
    rt().Focus(false);
    EXPECT_EQ(SavedStore().GetInt("Gold"), 3);
    rt().prefs().SetInt("Gold", 4);
    rt_.reset();  // killed: no quit callbacks
    // The 4 was never saved, so the 3 from the loss of focus remains.
    EXPECT_EQ(SavedStore().GetInt("Gold"), 3);
}

TEST_F(Flow, MusicFadesInOverFourSecondsAndOutOverOne) {
    Start();
    AudioPlayer* audio = scene().Find("AudioPlayer")->GetComponent<AudioPlayer>();
    AudioSource* music = audio->musicSource.get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    Seconds(2);
    // Full volume is 0.25, so two of the four seconds give half of it. The tolerance allows for
    // the few frames Start may take.
    EXPECT_NEAR(music->volume(), 0.125f, 0.01f);
    Seconds(2.1);
    EXPECT_FLOAT_EQ(music->volume(), 0.25f);
    Click("StartButton");
    Seconds(0.5);
    // The fade out loses about 0.004 a frame, so 0.02 leaves room for nearly five frames around
    // the click.
    EXPECT_NEAR(music->volume(), 0.25f * 0.5f, 0.02f);
    Seconds(0.6);
    EXPECT_FALSE(music->isPlaying());
    // The volume returns to full once the music has stopped, so the source is not left silent.
    EXPECT_FLOAT_EQ(music->volume(), 0.25f);
}

TEST_F(Flow, SdksStartInOrderAndTheirVisibilityStopsTime) {
    Start();
    const auto& calls = rt().Service<SdkCalls>().lines();
    // Taking the smaller of the two counts keeps the range inside the list; with fewer than five
    // calls the comparison fails instead of reading past the end.
    std::vector<std::string> first(calls.begin(), calls.begin() + std::min<std::size_t>(calls.size(), 5));
    EXPECT_EQ(first, (std::vector<std::string>{"Analytics.Initialize", "Social.IsInitialized", "Social.Init",
                                              "Social.InitComplete", "Social.IsInitialized"}));
    rt().Pause(true);
    EXPECT_EQ(rt().time().timeScale, 0.0f);
    rt().Pause(false);
    EXPECT_EQ(rt().time().timeScale, 1.0f);
    // The load happens in the next frame. This second load ends with ActivateApp, where the first
    // went through Init.
    rt().LoadScene("MainScene");
    Frames(1);
    EXPECT_EQ(rt().Service<SdkCalls>().lines().back(), "Social.ActivateApp");
}

// Gold saturates at its largest value: a claim on a full purse keeps it full (it used
// to wrap round to a large debt).
TEST_F(Flow, AClaimOnAFullPurseSaturatesInsteadOfWrapping) {
    // The purse starts 7 short of the largest int, so nearly any gain would overflow it.
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 3);
        s.SetInt("MaxAvailableLevel", 3);
        s.SetInt("Gold", 2147483640);
    });
    Click("StartButton");
    gc().FlowerBlossomed(-1, 2147483000);  // more blossoms than gold can count
    gc().Endgame(true);
    // The panel's total is already capped here, before the claim adds it to the purse, so both
    // sums have to saturate.
    EXPECT_EQ(Label("TotalGoldText"), "2147483647");
    Click("ClaimButton");
    Frames(1);
    EXPECT_EQ(SavedStore().GetInt("Gold"), 2147483647);
    EXPECT_EQ(Label("GoldText"), "2147483647");
}

}  // namespace
}  // namespace rw
