#pragma once
// Level templates built from level files: the path and its drawing, the rig that
// carries the character, the theme record, and what stands along the path.
#include <vector>

#include "level/level_data.h"
#include "content/themes.h"
#include "platform/template.h"

namespace rw::content {

struct LevelTuning {
    LevelData data;
    Theme theme;
    ThemeMaterials materials;
};

TemplateRef MakeLevelTemplate(LevelTuning tuning);

// Every level of content/levels with its theme (themes are shared per index).
std::vector<TemplateRef> MakeLevelTemplates(const std::vector<LevelData>& levels, const std::vector<Theme>& themes);

}  // namespace rw::content
