#pragma once
// The central component of the game scene: builds the level and the character,
// owns the game phase, lays out the farm, ends the level and banks its rewards.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/saved_progress.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/template.h"

namespace rw {

class AudioPlayer;
class Button;
class CameraController;
class Canvas;
class Farm;
class Flower;
class Image;
class LevelSettings;
class Light;
class MeshRenderer;
class PlayerController;
class Text;
class WaterBeam;

class GameController : public Component {
public:
    using GameState = ::rw::GameState;

    static constexpr const char* GAME_CONTROLLER_OBJECT_NAME = "GameController";
    static constexpr float FLOOR_HEIGHT_PLAYER = 1.0f;
    static constexpr float SPLINE_ABOVE_GROUND_HEIGHT = 0.6f;
    static constexpr float SPLINE_LENGTH_MIN = 30.0f;
    static constexpr float SPLINE_LENGTH_MAX = 170.0f;
    static constexpr const char* ENPOINT_TAG = "Endpoint";
    static constexpr const char* SPLINE_TAG = "Spline";
    static constexpr const char* CURRENT_LEVEL_PREF_KEY = game::CURRENT_LEVEL_PREF_KEY;
    static constexpr const char* MAX_AVAILABLE_LEVEL_PREF_KEY = game::MAX_AVAILABLE_LEVEL_PREF_KEY;
    static constexpr const char* PLACEMENT_FLOWER_INDEX_KEY = game::PLACEMENT_FLOWER_INDEX_KEY;
    static constexpr const char* PLACEMENT_FLOWER_SCALE_KEY = game::PLACEMENT_FLOWER_SCALE_KEY;
    static constexpr const char* GOLD_PREF_KEY = game::GOLD_PREF_KEY;
    static constexpr const char* LEFT_HANDED_PREF_KEY = game::LEFT_HANDED_PREF_KEY;
    static constexpr const char* WATER_PACKETS_PREF_KEY = game::WATER_PACKETS_PREF_KEY;
    static constexpr int NUMBER_OF_LEVELS = 60;
    // A stored level index brought into the level list: only a damaged store holds
    // one outside it, and the menus name what the game will play.
    static int WithinLevels(int index) { return index < 0 ? 0 : index >= NUMBER_OF_LEVELS ? NUMBER_OF_LEVELS - 1 : index; }
    static constexpr int NUMBER_OF_FLOWERS = 9;
    static constexpr int NUMBER_OF_PLACEMENTS = game::NUMBER_OF_PLACEMENTS;
    static constexpr int FLOWER_GRID_I_WIDTH = 5;
    static constexpr int FLOWER_GRID_J_WIDTH = 5;

    GameState CurrentGameState = GameState::Menu;
    Ref<Canvas> tutorialCanvas;
    Ref<Canvas> engameCanvas;
    Ref<GameObject> endgameResultPanel;
    Ref<Image> endgameBackground;
    Ref<Text> sessionGoldText;
    Ref<Text> levelCompletedGoldText;
    Ref<Text> totalGoldText;
    Ref<Button> claimButton;
    Ref<GameObject> winRibbon;
    Ref<GameObject> lostRibbon;
    Ref<Button> retryButton;  // on the result panel of a lost level, beside the claim
    Ref<Text> goldUpperRightCorner;
    std::vector<TemplateRef> Levels;
    std::vector<TemplateRef> Flowers;
    TemplateRef InitialFlower;
    std::vector<int> LevelWinGold;
    std::vector<int> FlowerBlossomRewards;
    int InitialFlowerBlossomReward = 0;
    TemplateRef Character;
    Ref<Farm> farm;
    Ref<WaterBeam> waterBeam;
    std::array<std::array<Ref<Flower>, FLOWER_GRID_J_WIDTH>, FLOWER_GRID_I_WIDTH> flowers{};
    Ref<AudioPlayer> audioPlayer;
    Ref<Light> directionalLight;
    Ref<MeshRenderer> distantGroundRenderer;
    int water = 10;
    int waterPacketSize = 10;

    void OnCreate() override;
    void OnFirstRun() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void OnQuit() override;

    void ResetLevelAndCharacter();
    void SetIntroMode();
    void SetGameActive();
    void SetWateringState(float water);
    void WaterPacketBought();

    // End of the level and its rewards.
    void Endgame(bool win);
    void RecalculateMaxAvailableLevelAndCharacter();
    void OnOkButtonClicked();
    void SaveAndRestart();
    void FlowerBlossomed(int index, int times);
    // Leaves the level as the claim does (banking what it earned, if it has ended)
    // and, with `startAtOnce`, starts the same level's run in the new scene: "Try
    // again" after a loss, and the pause panel's restart. Its menu button leaves
    // without starting.
    void RestartLevel(bool startAtOnce);

    // The farm grid.
    static Vec3 GetFarmPlacement(int index);
    static std::pair<int, int> GetFarmPlacementIndex(int index);
    std::vector<Flower*> GetNeighbours(int i, int j) const;
    void FlowerWatered(Flower& flower, float totalDose);

    // Read-only views for menus, scripts and tests.
    int FlowerGold() const { return flowerGold; }
    int TotalGold() const { return totalGold; }
    PlayerController* Player() const { return player.get(); }
    GameObject* LevelObject() const { return level.get(); }
    // How far along its path the run is: 0 at the start, 1 once the end is reached.
    float RunProgress() const;
    // Packets bought for the next run and not yet taken into one.
    int PacketsForNextRun() const;

private:
    static void InitCallback(Runtime& runtime);
    void InitializeLevelAndCharacter();
    void ClearLevelAndCharacter();
    Routine InitializeAfterDestroyComplete();
    void CalculateResultsAndSetupEngamePanel(bool win);
    void SetupFarm();
    void Save();
    int StoredCurrentLevel() const;
    void TakeSavedPackets();

    int flowerGold = 0;
    int totalGold = 0;
    bool reachedEnd = false;  // the run came to the end of its path
    Ref<GameObject> playerObject;
    Ref<PlayerController> player;
    Ref<GameObject> level;
    Ref<LevelSettings> currentLevelSettings;
    Ref<CameraController> cameraController;
};

}  // namespace rw
