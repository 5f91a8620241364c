/*
 * Feeds level texts to ParseLevel and checks both outcomes: a filled level, or an empty one with
 * an error that begins with the file name passed in. Accepted text also goes through
 * SerializeLevel and back, to show that nothing written is lost on reading. Other cases probe the
 * ceilings on list length, nesting and number size. The last test goes through LoadLevels, which
 * still returns the requested number of levels when the folder doesn't exist.
 */
#include <gtest/gtest.h>

#include "level/level_data.h"

namespace rw::content {
namespace {

// Uses each list once and leaves some optional keys out: the left gate has no "multiply" and the
// dragon no "startLambda", so their defaults can be checked.
const char* kGood = R"({
  "version": 1, "theme": 2,
  "path": [[0,0,0],[0,0,20],[4,1,40]],
  "rig": {"speed": 7, "laneHalfWidth": 2},
  "gates": [{"at": 0.3, "left": {"value": 5}, "right": {"value": 2, "multiply": true}}],
  "droplets": [{"at": 0.2, "lambdas": [0.3, 0.7], "height": 0.6}],
  "enemies": [{"kind": "orc", "at": 0.6, "level": 7, "startLambda": 0.3, "stretch": 6},
              {"kind": "dragon", "at": 0.8, "level": 12}]
})";

TEST(LevelData, ParsesAndRoundTrips) {
    LevelParse p = ParseLevel(kGood, "good.json");
    // Has to stop the test on failure, since the next line dereferences the level.
    ASSERT_TRUE(p.level) << p.error;
    const LevelData& l = *p.level;
    EXPECT_EQ(l.theme, 2);
    ASSERT_EQ(l.path.size(), 3u);
    EXPECT_FLOAT_EQ(l.rig.speed, 7);
    EXPECT_FLOAT_EQ(l.rig.laneHalfWidth, 2);
    EXPECT_TRUE(l.gates[0].right.multiply);
    EXPECT_FALSE(l.gates[0].left.multiply);
    EXPECT_EQ(l.enemies[0].kind, EnemyKind::Orc);
    EXPECT_FLOAT_EQ(l.enemies[0].stretch, 6);
    EXPECT_EQ(l.enemies[1].level, 12);
    EXPECT_FLOAT_EQ(l.enemies[1].startLambda, 0.5f);  // default

    LevelParse again = ParseLevel(SerializeLevel(l), "again.json");
    ASSERT_TRUE(again.level) << again.error;
    // Comparing the texts covers every field that SerializeLevel writes, including the droplets,
    // which aren't checked one by one above.
    EXPECT_EQ(SerializeLevel(*again.level), SerializeLevel(l));
}

TEST(LevelData, BadFilesNameTheirFault) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Apart from the first, which isn't JSON at all, each text has a single fault in an otherwise
    // acceptable level, so the fragment looked for can only come from that fault.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"version": 2, "theme": 0, "path": [[0,0,0],[0,0,9]]})", "version"},
        {R"({"version": 1, "theme": 0})", "missing \"path\""},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0]]})", "2 to 256"},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,0.1]]})", "closer"},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,"x",9]]})", "not a number"},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,9]], "gates": [{"at": 2, "left": {"value": 1}, "right": {"value": 1}}]})", "gates[0]: \"at\""},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,9]], "enemies": [{"kind": "troll", "at": 0.5, "level": 1}]})", "troll"},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,9]], "droplets": [{"at": 0.5, "lambdas": []}]})", "lambdas"},
    };
    for (const Case& c : cases) {
        LevelParse p = ParseLevel(c.text, "bad.json");
        EXPECT_FALSE(p.level) << c.text;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(p.error.rfind("bad.json", 0), 0u) << p.error;
    }
}

// The builder's cost follows the lists, so each has a ceiling far above any real
// level (docs/levels.md); nesting and numbers out of range are refused as in scripts.
TEST(LevelData, ListsNestingAndNumbersHaveLimits) {
    auto level = [](const std::string& key, const std::string& entry, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + entry;
        // The raw literal ends in an opening quote, which the "\": [" after key closes. For
        // "gates" and a count of 2 the text ends in "gates": [entry,entry]}.
        return R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,90]], ")" + key + "\": [" + list + "]}";
    };
    // The entries are valid and may repeat at the same place, so the count alone decides whether a
    // list is refused.
    const std::string gate = R"({"at": 0.5, "left": {"value": 1}, "right": {"value": 2}})";
    const std::string row = R"({"at": 0.5, "lambdas": [0.5]})";
    const std::string enemy = R"({"kind": "bat", "at": 0.5, "level": 1})";
    for (const auto& [key, entry] : {std::pair{"gates", gate}, std::pair{"droplets", row}, std::pair{"enemies", enemy}}) {
        SCOPED_TRACE(key);
        // 256 is the largest count still accepted.
        EXPECT_TRUE(ParseLevel(level(key, entry, 256), "big.json").level);
        LevelParse p = ParseLevel(level(key, entry, 1000), "huge.json");
        EXPECT_FALSE(p.level);
        EXPECT_NE(p.error.find("has 1000 entries, more than 256"), std::string::npos) << p.error;
    }
    // The brackets balance, so only their depth is at fault. 1e999 is too large for a double,
    // while 1e300 fits one but no integer type. 18446744073709551615 is the largest unsigned
    // 64-bit value and must be reported in full, not wrapped to -1. The last kind holds a real
    // line break once parsed, which the message has to show as a backslash and an n.
    const struct {
        std::string text;
        const char* mentions;
    } cases[] = {
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64"},
        {R"({"version": 1, "theme": 0, "path": [[0,0,0],[0,0,1e999]]})", "a number out of range"},
        {R"({"version": 1e300, "theme": 0, "path": [[0,0,0],[0,0,9]]})", "\"version\" is not an integer"},
        {R"({"version": 18446744073709551615, "theme": 0, "path": [[0,0,0],[0,0,9]]})", "\"version\" is 18446744073709551615"},
        {"{\"version\": 1, \"theme\": 0, \"path\": [[0,0,0],[0,0,9]], \"enemies\": [{\"kind\": \"tr\\noll\", \"at\": 0.5, \"level\": 1}]}",
         "unknown enemy kind \"tr\\noll\""},
    };
    for (const auto& c : cases) {
        LevelParse p = ParseLevel(c.text, "bad.json");
        EXPECT_FALSE(p.level);
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
        // Text quoted from the file must not split the message over several lines.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

TEST(LevelData, MissingFilesBecomePlainLevels) {
    auto levels = LoadLevels("/nonexistent-folder", 2);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_GE(levels[1].path.size(), 2u);
}

}  // namespace
}  // namespace rw::content
