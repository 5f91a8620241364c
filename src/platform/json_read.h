#pragma once
// Reading the game's JSON files (saves, levels, scripts, content) with the limits
// that keep a hostile or broken file from costing more than a clear error.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rw {

// Far above any file the game writes or ships (they nest four or five deep), low
// enough that nothing which walks the tree recursively can run out of stack.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`; false with `error` naming the fault in a few words
// ("not valid JSON at byte 12", "nested deeper than 64", "a number out of range at
// byte 9") for the caller to put after the file's name.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// Whether `v` is a whole number from lo to hi, without converting anything that
// does not fit (a float such as 1e300 is not a whole number here).
bool IsIntegerIn(const nlohmann::json& v, long long lo, long long hi);

}  // namespace rw
