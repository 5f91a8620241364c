/*
 * Loads the shared game content from two settable folders and registers it with the runtime. The
 * folders are read when loading starts, so they must be set before the services are installed.
 */
#include "content/assets.h"

#include "content/character.h"
#include "content/enemy_templates.h"
#include "content/farm_art.h"
#include "content/farm_content.h"
#include "content/level_template.h"
#include "content/run_templates.h"
#include "game/game_controller.h"
#include "platform/runtime.h"

namespace rw::content {

std::string& Assets::ContentDir() {
    static std::string dir = RAINWAND_SOURCE_CONTENT_DIR;
    return dir;
}

std::string Assets::SourceContentDir() { return RAINWAND_SOURCE_CONTENT_DIR; }

std::string& Assets::SoundsDir() {
    static std::string dir = RAINWAND_BUILT_SOUNDS_DIR;
    return dir;
}

std::shared_ptr<Assets> Assets::Load() {
    auto a = std::make_shared<Assets>();
    const std::string dir = ContentDir();
    a->clips = LoadGameClips(SoundsDir());
    a->levels = LoadLevels(dir + "/levels", GameController::NUMBER_OF_LEVELS);
    a->themes = LoadThemes(dir + "/themes.json");
    // Needs the levels and themes loaded above, as the character template below needs the clips.
    a->levelTemplates = MakeLevelTemplates(a->levels, a->themes);
    a->character = MakeCharacterTemplate(a->clips);
    a->waterMissle = MakeWaterMissleTemplate();
    a->waterCollected = MakeWaterCollectedTemplate();
    a->economy = LoadEconomy(dir + "/economy.json", GameController::NUMBER_OF_LEVELS, GameController::NUMBER_OF_FLOWERS);
    return a;
}

void InstallContentServices(Runtime& runtime) {
    const Assets& assets = runtime.AddService(Assets::Load());
    const FarmArt& art = runtime.AddService(FarmArt::Make());
    // Built from both services added above, so it has to follow them.
    runtime.AddService(FarmTemplates::Make(art, assets));
    InstallEnemyModels(runtime);
}

void Assets::ReplaceLevel(int index, LevelData level) {
    // An index outside the loaded levels changes nothing: with 60 levels, -1 and 60 both return
    // here.
    if (index < 0 || index >= static_cast<int>(levels.size())) return;
    const auto i = static_cast<std::size_t>(index);
    // Built before the move below, which would leave nothing reliable in the level to build from.
    levelTemplates[i] = MakeLevelTemplates({level}, themes).front();
    levels[i] = std::move(level);
}

}  // namespace rw::content
