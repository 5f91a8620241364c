/*
 * Checks against a small temporary folder tree that the content lookup passes over missing folders
 * and ones without levels, and reports one line when none fits.
 */
#include "backends/system_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rw {
namespace {

namespace fs = std::filesystem;

// The test binary has no content beside it, so the fallbacks decide.
TEST(SystemFolders, ContentIsTheFirstFolderThatHoldsLevels) {
    const fs::path root = fs::temp_directory_path() / "rw_content_lookup";
    // A run cut short may have left its tree behind, which could change what is found.
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    fs::create_directories(root / "shipped" / "levels");
    std::string error;
    EXPECT_EQ(FindContentFolder({(root / "missing").string(), (root / "empty").string(), (root / "shipped").string()}, error),
              (root / "shipped").lexically_normal());
    EXPECT_EQ(error, "");

    // error is still empty here, so the text checked below comes from this call.
    EXPECT_TRUE(FindContentFolder({(root / "missing").string(), (root / "empty").string()}, error).empty());
    EXPECT_NE(error.find("no content folder"), std::string::npos) << error;
    EXPECT_NE(error.find((root / "empty").string()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
}  // namespace rw
