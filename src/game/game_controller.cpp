/*
 * Takes one visit to the game scene from building the level to banking its gold. The first run
 * builds the level and character from the stored index; calls from outside then move the phase
 * through intro or active play to watering and the end. While watering, the beam passes its doses
 * here to be shared between flowers, and the flowers report blossoms back as gold. Endgame adds
 * the level's reward to that gold, and the OK button stores the sum, saves the flowers' growth and
 * loads the scene afresh.
 */
#include "game/game_controller.h"

#include <algorithm>

#include "audio/audio_player.h"
#include "farm/farm.h"
#include "farm/flower.h"
#include "farm/water_beam.h"
#include "game/level_settings.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/path/path_follower.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/sdk/sdk.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "player/camera_controller.h"
#include "player/follower_for_player.h"
#include "player/player_controller.h"

namespace rw {

namespace {
void SetLabel(const Ref<Text>& label, int value) {
    if (label) label->SetText(std::to_string(value));
}
void SetObjectActive(const Ref<Canvas>& canvas, bool on) {
    if (canvas) canvas->gameObject().SetActive(on);
}
}  // namespace

void GameController::OnCreate() {
    Runtime& rt = runtime();
    rt.pacing().targetFrameRate = 60;
    rt.pacing().vSyncCount = 0;

    rt.Service<Analytics>().Initialize();
    Social& social = rt.Service<Social>();
    // The SDK outlives the scene, so after a reload it is already set up and only needs
    // activating.
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The SDK keeps its delegates beyond this scene: they capture the runtime only.
    Runtime* r = &rt;
    social.Init([r] { InitCallback(*r); }, [r](bool shown) { r->time().timeScale = shown ? 1.0f : 0.0f; });
}

void GameController::InitCallback(Runtime& rt) {
    Social& s = rt.Service<Social>();
    if (s.IsInitialized())
        s.ActivateApp();
    else
        log::Error("the social SDK failed to initialise");
}

void GameController::OnFirstRun() {
    flowerGold = 0;
    if (Camera* cam = Camera::Main(scene())) cameraController = cam->gameObject().GetComponent<CameraController>();
    InitializeLevelAndCharacter();
    SetLabel(goldUpperRightCorner, runtime().prefs().GetInt(GOLD_PREF_KEY, 0));

    Random& rnd = runtime().random();
    float tilt = rnd.Range(20.0f, 60.0f);
    float heading = rnd.Range(0.0f, 360.0f);
    if (directionalLight) directionalLight->gameObject().SetRotation(EulerDegrees(tilt, heading, 0));
}

int GameController::StoredCurrentLevel() const {
    return runtime().prefs().GetInt(CURRENT_LEVEL_PREF_KEY, 0);
}

void GameController::InitializeLevelAndCharacter() {
    PreferencesStore& prefs = runtime().prefs();
    int k = StoredCurrentLevel();
    // For an empty list this is -1; the upper bound is then raised to 0, as std::clamp needs its
    // bounds in order, and the empty check below ends the method.
    const int last = static_cast<int>(Levels.size()) - 1;
    if (k < 0 || k > last) {
        // Only a damaged store can hold this; play the nearest level rather than crash.
        int clamped = std::clamp(k, 0, std::max(last, 0));
        log::Warning("stored CurrentLevel " + std::to_string(k) + " is outside the level list; playing level index " +
                     std::to_string(clamped));
        prefs.SetInt(CURRENT_LEVEL_PREF_KEY, clamped);
        k = clamped;
    }
    if (Levels.empty()) return;

    Scene& s = scene();
    level = &Levels[k]->Instantiate(s, axis::up * SPLINE_ABOVE_GROUND_HEIGHT, kIdentity);
    playerObject = &Character->Instantiate(s, axis::up * FLOOR_HEIGHT_PLAYER, kIdentity);
    player = playerObject->GetComponent<PlayerController>();

    FollowerForPlayer* rig = level->GetComponentInChildren<FollowerForPlayer>();
    // Held still, so the path follower does not set off before the run begins.
    if (rig && rig->follower) rig->follower->follow = false;
    player->SetupFollower(rig);
    if (rig) {
        playerObject->SetPosition(rig->gameObject().position() + axis::up);
        playerObject->SetForward(rig->gameObject().forward());
    }
    player->water = static_cast<float>(water);
    if (cameraController) cameraController->SetMode(true, nullptr, player.get(), rig);

    currentLevelSettings = level->GetComponentInChildren<LevelSettings>();
    if (LevelSettings* theme = currentLevelSettings.get()) {
        if (GameObject* spline = s.FindWithTag(SPLINE_TAG))
            if (auto* r = spline->GetComponent<Renderer>()) r->sharedMaterial = theme->splineMaterial;
        if (distantGroundRenderer) distantGroundRenderer->sharedMaterial = theme->ground;
        SceneLighting& lighting = s.System<SceneLighting>();
        lighting.skybox = theme->skybox;
        lighting.fogColor = theme->fogColor;
        if (directionalLight) directionalLight->color = theme->directionalLightColor;
        lighting.RefreshEnvironment();
    }
}

// Rebuilds in the next frame, not at once: the old level must be gone first, or the search by tag
// in the building could find its spline instead of the new one.
void GameController::ResetLevelAndCharacter() {
    ClearLevelAndCharacter();
    StartRoutine(InitializeAfterDestroyComplete());
}

Routine GameController::InitializeAfterDestroyComplete() {
    co_await NextFrame{};
    InitializeLevelAndCharacter();
}

void GameController::ClearLevelAndCharacter() {
    if (cameraController) cameraController->SetInactive();
    Scene& s = scene();
    // These are destroyed by tag because they need not be children of the level: a skeleton, for
    // one, detaches itself on its first run.
    for (const char* tag : {"Enemy", "WaterDroplet"}) {
        for (GameObject* o : s.FindAllWithTag(tag)) {
            o->SetActive(false);
            s.Destroy(*o);
        }
    }
    if (playerObject) s.Destroy(*playerObject);
    if (level) s.Destroy(*level);
}

// Lays out the farm in either case, but only the first level, index 0, waits in the intro with the
// tutorial; later ones start the character directly.
void GameController::SetIntroMode() {
    SetupFarm();
    if (StoredCurrentLevel() != 0) {
        if (player) player->SetGameActive();
        return;
    }
    CurrentGameState = GameState::Intro;
    if (player) player->gameState = GameState::Intro;
    SetObjectActive(tutorialCanvas, true);
}

void GameController::SetGameActive() {
    if (CurrentGameState == GameState::Active) return;
    CurrentGameState = GameState::Active;
    SetObjectActive(tutorialCanvas, false);
}

void GameController::SetWateringState(float w) {
    CurrentGameState = GameState::Watering;
    if (cameraController && farm) cameraController->SetMode(false, farm->cameraPosition.get(), nullptr, nullptr);
    if (farm) farm->gameObject().SetActive(true);
    if (waterBeam) {
        waterBeam->water = w;
        waterBeam->StateActive = true;
    }
}

// Raises both the amount the next character is built with and that of the present one, which is
// set to the whole total: 10 and a packet of 10 give it 20.
void GameController::WaterPacketBought() {
    water += waterPacketSize;
    if (player) player->water = static_cast<float>(water);
}

// ---- end of the level ----

void GameController::Endgame(bool win) {
    CurrentGameState = GameState::End;
    if (audioPlayer) audioPlayer->PlayClip(win ? audioPlayer->win : audioPlayer->lose);
    SetObjectActive(engameCanvas, true);
    CalculateResultsAndSetupEngamePanel(win);
    if (endgameResultPanel) {
        endgameResultPanel->SetActive(true);
        scene().System<Tweens>().ScaleTo(*endgameResultPanel, Vec3(1), 1.0f).SetEase(Ease::OutBounce);
    }
    // Must stay after the results: it may move the stored current level on, and they look up their
    // gold by that index.
    if (win) RecalculateMaxAvailableLevelAndCharacter();
}

void GameController::CalculateResultsAndSetupEngamePanel(bool win) {
    int k = StoredCurrentLevel();
    int levelGold = 0;
    // A loss, or a level beyond the end of the reward list, earns 0 here; the flowers' gold counts
    // either way.
    if (win && k >= 0 && k < static_cast<int>(LevelWinGold.size())) levelGold = LevelWinGold[k];
    SetLabel(sessionGoldText, flowerGold);
    SetLabel(levelCompletedGoldText, levelGold);
    totalGold = game::AddGold(flowerGold, levelGold);
    SetLabel(totalGoldText, totalGold);
    if (winRibbon) winRibbon->SetActive(win);
    if (lostRibbon) lostRibbon->SetActive(!win);
}

void GameController::RecalculateMaxAvailableLevelAndCharacter() {
    PreferencesStore& prefs = runtime().prefs();
    int m = prefs.GetInt(MAX_AVAILABLE_LEVEL_PREF_KEY, 0);
    int c = prefs.GetInt(CURRENT_LEVEL_PREF_KEY, 0);
    // Only a win on the furthest level opens the next: at 3 and 3 both become 4, while a replay of
    // 2 with 3 open changes nothing. On the last level both stay put.
    if (m == c && m < static_cast<int>(Levels.size()) - 1) {
        prefs.SetInt(CURRENT_LEVEL_PREF_KEY, m + 1);
        prefs.SetInt(MAX_AVAILABLE_LEVEL_PREF_KEY, m + 1);
    }
}

void GameController::OnOkButtonClicked() {
    PreferencesStore& prefs = runtime().prefs();
    prefs.SetInt(GOLD_PREF_KEY, game::AddGold(prefs.GetInt(GOLD_PREF_KEY, 0), totalGold));
    SaveAndRestart();
}

void GameController::SaveAndRestart() {
    PreferencesStore& prefs = runtime().prefs();
    // The grid is stored row by row: tile 13 is row 2, column 3. The growth must be written before
    // the scene loads, because the new farm is planted from the store.
    for (int i = 0; i < NUMBER_OF_PLACEMENTS; ++i) {
        // A run that never laid out the farm keeps the stored growth.
        const Ref<Flower>& f = flowers[i / FLOWER_GRID_J_WIDTH][i % FLOWER_GRID_J_WIDTH];
        float scale = f ? f->GrowthScale : prefs.GetFloat(game::PlacementFlowerScaleKey(i), 1.0f);
        prefs.SetFloat(game::PlacementFlowerScaleKey(i), scale);
    }
    Save();
    runtime().LoadScene("MainScene");
}

void GameController::FlowerBlossomed(int index, int times) {
    int reward = 0;
    if (index == -1)
        reward = InitialFlowerBlossomReward;
    else if (index >= 0 && index < static_cast<int>(FlowerBlossomRewards.size()))
        reward = FlowerBlossomRewards[index];
    // Widened before multiplying, since times can be as large as an int holds.
    flowerGold = game::AddGold(flowerGold, static_cast<std::int64_t>(times) * reward);
}

// ---- saving ----

void GameController::Save() { runtime().prefs().Save(); }

void GameController::OnPause(bool paused) {
    // Saved here as well as on quitting, because a mobile system may end a paused app without a
    // quit call.
    if (paused) Save();
}

void GameController::OnFocus(bool focused) {
    if (!focused) Save();
}

void GameController::OnQuit() { Save(); }

// ---- the farm grid ----

Vec3 GameController::GetFarmPlacement(int index) {
    // Spreads the 5 by 5 tiles 2 units apart around the farm's centre: in x and z, index 0 lies at
    // (-4, -4), 12 at (0, 0) and 24 at (4, 4).
    int i = index / FLOWER_GRID_J_WIDTH, j = index % FLOWER_GRID_J_WIDTH;
    return {static_cast<float>(2 * i - 4), 0.0f, static_cast<float>(2 * j - 4)};
}

std::pair<int, int> GameController::GetFarmPlacementIndex(int index) {
    return {index / FLOWER_GRID_J_WIDTH, index % FLOWER_GRID_J_WIDTH};
}

void GameController::SetupFarm() {
    if (!farm) return;
    PreferencesStore& prefs = runtime().prefs();
    // A tile that gets no flower below stays null, which the neighbour search and the saving both
    // test for.
    for (auto& row : flowers) row.fill(nullptr);
    for (int i = 0; i < NUMBER_OF_PLACEMENTS; ++i) {
        int k = prefs.GetInt(game::PlacementFlowerIndexKey(i), -1);
        if (k < -1 || k >= static_cast<int>(Flowers.size())) {
            // Only a damaged store holds this: plant the initial flower instead.
            log::Warning("stored flower kind " + std::to_string(k) + " of tile " + std::to_string(i) +
                         " is unknown; planting the initial flower");
            k = -1;
        }
        const TemplateRef& tmpl = k == -1 ? InitialFlower : Flowers[k];
        if (!tmpl) continue;
        GameObject& copy = tmpl->Instantiate(scene(), farm->gameObject());
        copy.SetLocalPosition(GetFarmPlacement(i));
        Flower* f = copy.GetComponent<Flower>();
        if (!f) continue;
        f->FlowerIndex = k;
        f->SetScale(game::WithinGrowth(prefs.GetFloat(game::PlacementFlowerScaleKey(i), 1.0f), f->MaxGrowthScale));
        auto [I, J] = GetFarmPlacementIndex(i);
        flowers[I][J] = f;
        f->I = I;
        f->J = J;
    }
}

std::vector<Flower*> GameController::GetNeighbours(int i, int j) const {
    std::vector<Flower*> out;
    auto add = [&](int a, int b) {
        if (Flower* f = flowers[a][b].get()) out.push_back(f);
    };
    // Diagonals do not count, so a corner has at most 2 neighbours, an edge 3 and the middle 4.
    // The 3 is the last row or column but one and must follow the grid's width.
    if (i >= 1) add(i - 1, j);
    if (i <= 3) add(i + 1, j);
    if (j >= 1) add(i, j - 1);
    if (j <= 3) add(i, j + 1);
    return out;
}

void GameController::FlowerWatered(Flower& flower, float totalDose) {
    std::vector<Flower*> list = GetNeighbours(flower.I, flower.J);
    const float n = static_cast<float>(list.size());
    // Each neighbour takes 15 percent and the flower the rest, so the shares add up to the dose:
    // of 10 with four neighbours it keeps 4 and they get 1.5 each; with two it keeps 7.
    flower.Water((1.0f - 0.15f * n) * totalDose);
    for (Flower* f : list) f->Water(0.15f * totalDose);
}

}  // namespace rw
