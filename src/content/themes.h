#pragma once
// Level themes, read from content/themes.json: the path's look, the light, the fog,
// the sky and the distant ground.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/material.h"

namespace rw::content {

struct Theme {
    std::string name;
    int weight = 1;  // how often the level builder picks it
    Color path, pathStripe, foundation, light, fog, skyTop, skyHorizon, skyBottom, ground;
};

// The themes of the file; on a missing or bad file one log line and a single
// built-in theme, so the game still starts.
std::vector<Theme> LoadThemes(const std::string& file);
std::vector<Theme> ParseThemes(const std::string& jsonText, std::string& error);

// Materials made once per theme and shared by every level of that theme.
struct ThemeMaterials {
    MaterialRef path, foundation, sky, ground;
};
ThemeMaterials MakeThemeMaterials(const Theme& theme);
MaterialRef MakeThemeSky(const Theme& theme);

}  // namespace rw::content
