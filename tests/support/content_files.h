#pragma once
// The shipped content files as the tests read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "content/assets.h"
#include "level/level_data.h"

namespace rw::test {

// The text of a file under content/, or nothing when it cannot be read.
inline std::optional<std::string> ReadContent(const std::string& relative) {
    std::ifstream in(content::Assets::ContentDir() + "/" + relative);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "levels/level_07.json" and the like.
inline std::string LevelFile(int index, const char* folder = "levels", const char* stem = "level") {
    char name[96];
    std::snprintf(name, sizeof name, "%s/%s_%02d.json", folder, stem, index);
    return name;
}

// A level file parsed, failing the test where it cannot be read or parsed.
inline LevelData LoadContentLevel(const std::string& relative) {
    std::optional<std::string> text = ReadContent(relative);
    EXPECT_TRUE(text) << relative;
    LevelParse parsed = ParseLevel(text.value_or(""), relative);
    EXPECT_TRUE(parsed.level) << parsed.error;
    return parsed.level ? *parsed.level : LevelData{};
}

}  // namespace rw::test
