#pragma once
// The keys of everything the game remembers between levels and launches.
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

}  // namespace rw::game
