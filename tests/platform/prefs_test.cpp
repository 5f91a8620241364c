#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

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

}  // namespace
}  // namespace rw
