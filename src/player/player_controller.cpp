#include "player/player_controller.h"

#include <cmath>

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/animator/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/path/path_follower.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "player/follower_for_player.h"
#include "player/game_object_pool.h"

namespace rw {

namespace {
template <class T>
T* FindComponentOn(Scene& s, const char* objectName) {
    GameObject* o = s.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

void PlayerController::OnFirstRun() {
    animator = gameObject().GetComponent<Animator>();
    gameController = FindComponentOn<GameController>(scene(), GameController::GAME_CONTROLLER_OBJECT_NAME);
    audioPlayer = FindComponentOn<AudioPlayer>(scene(), AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
    gameObjectPool = FindComponentOn<GameObjectPool>(scene(), GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME);
    gameState = GameState::Menu;
    ShowWater();
    hoverFullVolumeSpeed = 1 / hoverFullVolumeTime;
}

void PlayerController::ShowWater() {
    if (waterText) waterText->SetText(std::to_string(static_cast<long long>(std::floor(water))));
}

void PlayerController::SetupFollower(FollowerForPlayer* forPlayer) {
    if (!forPlayer) return;
    follower = forPlayer->follower;
    target = forPlayer->target;
    targetLeft = forPlayer->left;
    targetRight = forPlayer->right;
}

void PlayerController::SetGameActive() {
    gameState = GameState::Active;
    if (animator) animator->SetBool(ANIMATOR_GAME_STARTED_KEY, true);
    if (follower) follower->follow = true;
    if (gameController) gameController->SetGameActive();
    PreferencesStore& prefs = runtime().prefs();
    const int level = prefs.GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0);
    maxCharge = level <= 100 ? 1.0f : level <= 300 ? 1.2f : 1.4f;
    globalVolume = audioPlayer ? audioPlayer->AudioVolume() : 1.0f;
    if (missleChargeAudioSource) missleChargeAudioSource->SetVolume(globalVolume * chargeVolume);
    leftHanded = prefs.GetInt(GameController::LEFT_HANDED_PREF_KEY, 0) != 0;
}

void PlayerController::Tick() {
    ShowWater();
    Input& input = runtime().Service<Input>();
    if (gameState == GameState::Intro) {
        if (input.PointerPressed()) SetGameActive();
        return;
    }
    if (gameState != GameState::Active) return;
    // Steering, charging and the lane placement come with the run itself.
}

}  // namespace rw
