#pragma once
// Where the game's files are on this system: the per-user data folder that keeps the
// saved progress, and the content folder that ships beside the executable.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rw {

// SDL's per-user data folder's preferences file, or empty (with one log line) if
// the system has none.
std::filesystem::path PreferencesFile();

// The per-user cache folder's place for the GL programs the driver has linked, or empty
// when the system names none (or in a browser, whose WebGL keeps no binaries).
std::filesystem::path ProgramCacheFolder();

// The content folder: beside the executable ("content", or "../share/rainwand/content"
// in an installed layout) first, then `fallbacks` in order. Empty, with `error` one
// line naming where it looked, when none holds the level files.
std::filesystem::path FindContentFolder(const std::vector<std::string>& fallbacks, std::string& error);

// With no display to open a window on, SDL draws into an offscreen pbuffer; an
// explicit SDL_VIDEODRIVER still wins.
void OffscreenWithoutDisplay();

}  // namespace rw
