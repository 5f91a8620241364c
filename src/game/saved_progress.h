#pragma once
// The keys of everything the game remembers between levels and launches.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace rw::game {

inline constexpr const char* CURRENT_LEVEL_PREF_KEY = "CurrentLevel";
inline constexpr const char* MAX_AVAILABLE_LEVEL_PREF_KEY = "MaxAvailableLevel";
inline constexpr const char* GOLD_PREF_KEY = "Gold";
inline constexpr const char* PLACEMENT_FLOWER_INDEX_KEY = "PlacementFlowerIndex_";
inline constexpr const char* PLACEMENT_FLOWER_SCALE_KEY = "PlacementFlowerScale_";
inline constexpr const char* LEFT_HANDED_PREF_KEY = "LeftHanded";
inline constexpr const char* AUDIO_VOLUME_PREF_KEY = "AudioVolume";
inline constexpr const char* MUSIC_VOLUME_PREF_KEY = "MusicVolume";

inline constexpr int NUMBER_OF_PLACEMENTS = 25;

// Tile keys: the prefix and the tile number in plain decimal ("..._7", "..._24").
inline std::string PlacementFlowerIndexKey(int tile) { return PLACEMENT_FLOWER_INDEX_KEY + std::to_string(tile); }
inline std::string PlacementFlowerScaleKey(int tile) { return PLACEMENT_FLOWER_SCALE_KEY + std::to_string(tile); }

// Gold saturates at the largest value the store holds instead of wrapping round, so a
// full purse stays full and the shop and the claim go on working with it.
inline std::int32_t AddGold(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(a + b, lo, hi));  // callers add 32-bit values and their products
}

// A stored growth scale brought into what a flower can reach (1 up to its maximum): a
// damaged or edited file could otherwise pay out blossoms that never grew, or hand the
// beam more water than a watering can ever spend.
inline float WithinGrowth(float stored, float maxGrowthScale) { return std::clamp(stored, 1.0f, std::max(1.0f, maxGrowthScale)); }
// The largest maximum of the flower kinds, for the shop's preview, which has no flowers of its own.
inline constexpr float LARGEST_GROWTH_SCALE = 5.0f;

}  // namespace rw::game
