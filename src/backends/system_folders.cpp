/*
 * Works out the game's paths from SDL, the environment and the caller's fallbacks, and answers
 * with an empty path when there is none. OffscreenWithoutDisplay has to run before SDL's video
 * starts, as its hint is read then.
 */
#include "backends/system_folders.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/log.h"

namespace rw {

namespace fs = std::filesystem;

fs::path PreferencesFile() {
    char* base = SDL_GetPrefPath("Rainwand", "Rainwand");
    if (!base) {
        log::Error(std::string("no per-user data folder (") + SDL_GetError() + "); progress will not be saved");
        return {};
    }
    fs::path p = fs::path(base) / "preferences.json";
    // SDL allocated the string; the path holds its own copy.
    SDL_free(base);
    return p;
}

fs::path ProgramCacheFolder() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    // A variable set to nothing counts as unset.
    auto set = [](const char* v) { return v && *v; };
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); set(xdg)) return fs::path(xdg) / "rainwand" / "programs";
    if (const char* home = std::getenv("HOME"); set(home)) return fs::path(home) / ".cache" / "rainwand" / "programs";
    return {};
#endif
}

fs::path FindContentFolder(const std::vector<std::string>& fallbacks, std::string& error) {
    std::vector<fs::path> candidates;
    if (char* base = SDL_GetBasePath()) {
        candidates.push_back(fs::path(base) / "content");
        candidates.push_back(fs::path(base) / ".." / "share" / "rainwand" / "content");
        SDL_free(base);
    }
    for (const std::string& f : fallbacks) candidates.emplace_back(f);
    std::string looked;
    for (const fs::path& c : candidates) {
        std::error_code ec;
        // A content folder without levels is passed over. With the error code, a place that cannot
        // be read counts as missing instead of throwing.
        if (fs::is_directory(c / "levels", ec)) return c.lexically_normal();
        looked += (looked.empty() ? "" : ", ") + c.lexically_normal().string();
    }
    error = "no content folder with levels found (looked in " + (looked.empty() ? std::string("nothing") : looked) + ")";
    return {};
}

void OffscreenWithoutDisplay() {
    auto set = [](const char* v) { return v && *v; };
    if (set(std::getenv("SDL_VIDEODRIVER")) || set(std::getenv("DISPLAY")) || set(std::getenv("WAYLAND_DISPLAY"))) return;
    // The lowest priority, so a hint set more firmly elsewhere stands.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
}

}  // namespace rw
