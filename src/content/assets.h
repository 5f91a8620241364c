#pragma once
// What every load of the main scene shares: the clips, the level files,
// the themes and the level templates. Made once per run (a runtime service), so a
// scene reload only builds objects.
#include <memory>
#include <string>
#include <vector>

#include "content/economy.h"
#include "level/level_data.h"
#include "content/themes.h"
#include "content/game_clips.h"
#include "platform/template.h"

namespace rw {
class Runtime;
}

namespace rw::content {

struct Assets {
    GameClips clips;
    std::vector<LevelData> levels;
    std::vector<Theme> themes;
    std::vector<TemplateRef> levelTemplates;
    TemplateRef character;
    TemplateRef waterMissle;     // the pool's two kinds
    TemplateRef waterCollected;
    Economy economy;

    // Loaded from ContentDir(), once per run (InstallContentServices).
    static std::shared_ptr<Assets> Load();
    // `level` stands in for the level at `index` (0 to 59) from now on.
    void ReplaceLevel(int index, LevelData level);
    // Where content/ is read from: the app sets the folder it found beside the
    // executable; tests and tools start on the source tree's, a developer's fallback.
    static std::string& ContentDir();
    static std::string SourceContentDir();
    // Where the clips' WAV files are read from: the build writes them to its own
    // sounds/ folder; the app takes content/sounds instead when there is one.
    static std::string& SoundsDir();
};

// The content every scene shares, made at start after the runtime's services: the
// assets, the farm's art and templates, the enemies' models. Each is reached as
// runtime.Service<T>() afterwards.
void InstallContentServices(Runtime& runtime);

}  // namespace rw::content
