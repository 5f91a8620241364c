#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "game/saved_progress.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rw-prefs-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "preferences.json";
        oldSink = log::SetSink([this](log::Level, std::string_view m) { logged.emplace_back(m); });
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetSink(std::move(oldSink));
        log::SetEcho(true);
        fs::remove_all(dir);
    }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path dir, file;
    std::vector<std::string> logged;
    log::Sink oldSink;
};

TEST(Prefs, DefaultsTypesAndExactKeys) {
    PreferencesStore p;
    EXPECT_EQ(p.GetInt("Gold"), 0);
    EXPECT_EQ(p.GetInt(game::PlacementFlowerIndexKey(3), -1), -1);
    EXPECT_FLOAT_EQ(p.GetFloat("MusicVolume", 0.25f), 0.25f);
    p.SetInt("Gold", 120);
    EXPECT_EQ(p.GetInt("gold", 7), 7);  // case counts
    EXPECT_EQ(p.GetInt("Gold"), 120);
    EXPECT_FLOAT_EQ(p.GetFloat("Gold", 2.5f), 2.5f);  // an integer is not a float
    EXPECT_EQ(game::PlacementFlowerIndexKey(7), "PlacementFlowerIndex_7");
    EXPECT_EQ(game::PlacementFlowerScaleKey(0), "PlacementFlowerScale_0");
    EXPECT_EQ(game::PlacementFlowerScaleKey(24), "PlacementFlowerScale_24");
}

TEST_F(PrefsFile, ANumberTheFileCannotCarryIsRefusedAndTheStoreStaysLoadable) {
    PreferencesStore p(file);
    p.SetFloat("AudioVolume", 0.5f);
    for (float bad : {std::numeric_limits<float>::infinity(), std::nanf("")}) p.SetFloat("AudioVolume", bad);
    EXPECT_FLOAT_EQ(p.GetFloat("AudioVolume"), 0.5f);
    EXPECT_EQ(logged.size(), 2u);
    ASSERT_TRUE(p.Save());
    logged.clear();
    EXPECT_FLOAT_EQ(PreferencesStore(file).GetFloat("AudioVolume"), 0.5f);
    EXPECT_TRUE(logged.empty());
}

TEST_F(PrefsFile, SaveAndReloadKeepExactValues) {
    {
        PreferencesStore p(file);
        p.SetInt("CurrentLevel", 3);
        p.SetInt("Gold", -2147483647 - 1);
        p.SetFloat("PlacementFlowerScale_7", 4.9999995f);
        p.SetFloat("AudioVolume", 0.1f);
        ASSERT_TRUE(p.Save());
    }
    PreferencesStore q(file);
    EXPECT_EQ(q.GetInt("CurrentLevel"), 3);
    EXPECT_EQ(q.GetInt("Gold"), -2147483647 - 1);
    EXPECT_EQ(q.GetFloat("PlacementFlowerScale_7"), 4.9999995f);
    EXPECT_EQ(q.GetFloat("AudioVolume"), 0.1f);
    EXPECT_FALSE(fs::exists(dir / "preferences.json.tmp"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(PrefsFile, UnsavedWritesAreLostOnAKill) {
    PreferencesStore p(file);
    p.SetInt("CurrentLevel", 2);
    ASSERT_TRUE(p.Save());
    p.SetInt("CurrentLevel", 5);  // the process dies before any save
    PreferencesStore after(file);
    EXPECT_EQ(after.GetInt("CurrentLevel"), 2);
}

TEST_F(PrefsFile, ALeftoverTemporaryFileDoesNotHideTheLastSave) {
    PreferencesStore p(file);
    p.SetInt("Gold", 9);
    ASSERT_TRUE(p.Save());
    std::ofstream(dir / "preferences.json.tmp") << "{\"version\": 1, \"ints\": {\"Go";  // killed mid-write
    PreferencesStore q(file);
    EXPECT_EQ(q.GetInt("Gold"), 9);
    q.SetInt("Gold", 10);
    ASSERT_TRUE(q.Save());
    EXPECT_EQ(PreferencesStore(file).GetInt("Gold"), 10);
}

TEST_F(PrefsFile, DamagedFilesAreKeptAsideAndTheGameRunsOnDefaults) {
    const char* damaged[] = {
        "{\"version\": 1, \"ints\": {\"Gold\": 12",                     // cut short
        "",                                                              // empty
        "[1, 2, 3]",                                                     // not an object
        "{\"version\": 1, \"ints\": {\"Gold\": \"lots\"}, \"floats\": {}}",  // wrong type
        "{\"version\": 1, \"ints\": {\"Gold\": 99999999999}, \"floats\": {}}",  // out of range
        "{\"version\": 9, \"ints\": {}, \"floats\": {}}",                // unknown layout
        "{\"version\": \"1\", \"ints\": {}, \"floats\": {}}",             // a version that is not a number
        "{\"version\": null, \"ints\": {}, \"floats\": {}}",
        "{\"version\": 1.5, \"ints\": {}, \"floats\": {}}",
        "{\"version\": 1, \"ints\": {\"Gold\": 18446744073709551615}, \"floats\": {}}",  // wraps round as -1
        "{\"version\": 1, \"ints\": {}, \"floats\": {\"AudioVolume\": 1e300}}",  // beyond a float
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        logged.clear();
        Write(text);
        PreferencesStore p(file);
        EXPECT_EQ(p.GetInt("Gold"), 0);
        EXPECT_EQ(p.size(), 0u);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("damaged"), std::string::npos);
        ASSERT_FALSE(p.setAside().empty());
        std::ifstream kept(p.setAside(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(kept)), {});
        EXPECT_EQ(content, text);  // nothing of the player's file is lost
        EXPECT_FALSE(fs::exists(file));
        fs::remove(p.setAside());
    }
}

TEST_F(PrefsFile, ASaveThatCannotBeWrittenIsReported) {
    fs::create_directories(dir / "blocked");
    PreferencesStore p(dir / "blocked");  // a directory where the file should be
    p.SetInt("Gold", 1);
    EXPECT_FALSE(p.Save());
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("could not save"), std::string::npos);
}

// Something at the file's name that is not a regular file is never replaced by one:
// the game runs on defaults and every save is refused with one line.
TEST_F(PrefsFile, WhatIsNotARegularFileIsNeverReplaced) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(dir / "folder");
    for (const fs::path& at : {fifo, dir / "folder"}) {
        SCOPED_TRACE(at.string());
        logged.clear();
        PreferencesStore p(at);
        EXPECT_EQ(p.size(), 0u);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("not a regular file"), std::string::npos) << logged[0];
        p.SetInt("Gold", 7);
        EXPECT_FALSE(p.Save());
        EXPECT_EQ(logged.size(), 2u);
        EXPECT_FALSE(fs::is_regular_file(at));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A link keeps pointing where the player put it, and its target gets the save.
TEST_F(PrefsFile, ASaveWritesThroughALinkToItsTarget) {
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "progress.json";
    {
        PreferencesStore first(target);
        first.SetInt("Gold", 3);
        ASSERT_TRUE(first.Save());
    }
    fs::create_symlink("real/progress.json", file);
    PreferencesStore p(file);
    EXPECT_EQ(p.GetInt("Gold"), 3);
    p.SetInt("Gold", 4);
    ASSERT_TRUE(p.Save());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(PreferencesStore(target).GetInt("Gold"), 4);
    for (const auto& e : fs::directory_iterator(dir / "real"))
        EXPECT_EQ(e.path().filename(), "progress.json") << "a temporary file was left behind";

    // A link to something that is not a regular file is no way round the rule.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::remove(file);
    fs::create_symlink(fifo, file);
    PreferencesStore q(file);
    q.SetInt("Gold", 5);
    EXPECT_FALSE(q.Save());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(file));
}

// A store that cannot be read is not damaged: it stays where it is, whole, and this
// session writes nothing over it.
TEST_F(PrefsFile, AStoreThatCannotBeReadIsLeftAloneAndNotSavedOver) {
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    fs::create_symlink("/proc/self/mem", file);
    {
        logged.clear();
        PreferencesStore p(file);
        EXPECT_EQ(p.size(), 0u);
        EXPECT_TRUE(p.setAside().empty());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("cannot be read"), std::string::npos) << logged[0];
        p.SetInt("Gold", 1);
        EXPECT_FALSE(p.Save());
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(fs::read_symlink(file), "/proc/self/mem");
    }
    if (::geteuid() == 0) return;  // root reads a file without read permission
    fs::remove(file);
    Write("{\"version\": 1, \"ints\": {\"Gold\": 500}, \"floats\": {}}");
    fs::permissions(file, fs::perms::none);
    PreferencesStore p(file);
    EXPECT_TRUE(p.setAside().empty());
    p.SetInt("Gold", 0);
    EXPECT_FALSE(p.Save());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PreferencesStore(file).GetInt("Gold"), 500);
}

// Two games on one store: every save completes, and the file holds one of them whole.
TEST_F(PrefsFile, TwoGamesSavingAtOnceBothSucceed) {
    PreferencesStore a(file), b(file);
    a.SetInt("Gold", 1);
    a.SetInt("Who", 1);
    b.SetInt("Gold", 2);
    b.SetInt("Who", 2);
    int failures = 0;
    auto saveMany = [&failures](PreferencesStore& p) {
        for (int i = 0; i < 300; ++i)
            if (!p.Save()) ++failures;
    };
    std::thread ta(saveMany, std::ref(a)), tb(saveMany, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_EQ(failures, 0);
    PreferencesStore after(file);
    EXPECT_TRUE(after.setAside().empty());
    EXPECT_EQ(after.GetInt("Gold"), after.GetInt("Who"));
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "preferences.json");
}

// A save killed half-way leaves a temporary file of a process that is gone; the next
// start clears it, and never one of a game that is still saving.
TEST_F(PrefsFile, TemporariesOfDeadSavesAreCleared) {
    const fs::path dead = dir / "preferences.json.tmp-999999999-0";
    const fs::path live = dir / ("preferences.json.tmp-" + std::to_string(::getpid()) + "-77");
    std::ofstream(dead) << "{\"vers";
    std::ofstream(live) << "{\"vers";
    Write("{\"version\": 1, \"ints\": {\"Gold\": 5}, \"floats\": {}}");
    PreferencesStore p(file);
    EXPECT_EQ(p.GetInt("Gold"), 5);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}

// Damage behind a link is set aside at the target; the link stays.
TEST_F(PrefsFile, DamageBehindALinkIsSetAsideAtTheTarget) {
    const fs::path target = dir / "target.json";
    std::ofstream(target) << "{\"version\": 1, \"ints\": {\"Gold\": 12";
    fs::create_symlink(target, file);
    PreferencesStore p(file);
    ASSERT_FALSE(p.setAside().empty());
    EXPECT_EQ(p.setAside().parent_path(), dir);
    EXPECT_TRUE(p.setAside().filename().string().starts_with("target.json.damaged-"));
    EXPECT_TRUE(fs::is_symlink(file));
    p.SetInt("Gold", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(PreferencesStore(target).GetInt("Gold"), 1);
}

TEST_F(PrefsFile, DeepOrOutOfRangeFilesAreDamageNamedAsSuch) {
    const struct {
        std::string text;
        const char* named;
    } cases[] = {
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64"},
        {"{\"version\": 1, \"ints\": {}, \"floats\": {\"AudioVolume\": 1e999}}", "number out of range"},
        {"{\"version\": 1, \"ints\": {\"Gold\\n\": 1.5}, \"floats\": {}}", "Gold\\n"},
    };
    for (const auto& c : cases) {
        logged.clear();
        Write(c.text);
        PreferencesStore p(file);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(c.named), std::string::npos) << logged[0];
        EXPECT_EQ(logged[0].find('\n'), std::string::npos);
        ASSERT_FALSE(p.setAside().empty());
        fs::remove(p.setAside());
    }
}

}  // namespace
}  // namespace rw
