#pragma once
// The character: reads the pointer, steers across the lane, charges and casts water
// missiles, collects water and reacts to gates, the end point and enemies.
#include <memory>

#include "game/game_state.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class Animator;
class AnimatorController;
class AudioPlayer;
class AudioSource;
class Collider;
class FollowerForPlayer;
class GameController;
class GameObjectPool;
class ParticleSystem;
class PathFollower;
class RigidBody;
class Text;
class WaterMissle;

class PlayerController : public Component {
public:
    static constexpr const char* MISSLE_TAG = "Missle";
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* ENEMY_TAG = "Enemy";
    static constexpr const char* ENEMY_COLLIDER_TAG = "EnemyCollider";
    static constexpr const char* ANIMATOR_RUN_TO_CAST_KEY = "RunToCast";
    static constexpr const char* ANIMATOR_FLOATING_KEY = "Floating";
    static constexpr const char* ANIMATOR_CAST_SPELL_KEY = "CastSpell";
    static constexpr const char* ANIMATOR_LOST_KEY = "Lost";
    static constexpr const char* ANIMATOR_GAME_STARTED_KEY = "GameStarted";
    static constexpr const char* ANIMATOR_WATER_DANCE_KEY = "WaterDance";
    static constexpr float MOVE_MAX_SWIPE_LENGTH = 100.0f;
    // The screen width that MOVE_MAX_SWIPE_LENGTH is measured against.
    static constexpr float STEER_REFERENCE_WIDTH = 540.0f;
    static constexpr float FLOOR_HEIGHT_ADJUSTMENT_ON_FALL = 0.2f;
    static constexpr float FLOOR_HEIGHT_ADJUSTMENT_ON_STAND = 0.2f;
    static constexpr float JUST_ENOUGHT_TIME_FOR_ANIMATOR_CAST_TRANSITION = 0.1f;

    Ref<GameObject> target;
    Ref<GameObject> targetRight;
    Ref<GameObject> targetLeft;
    float horizontalSpeed = 1;
    float Lambda = 0.5f;
    float runToCast = 0;
    float missleCharge = 0;
    Ref<GameObject> wand;
    Ref<ParticleSystem> castEffect;
    float runToCastSpeed = 1;
    float lambdaMaxChangeSpeed = 4;
    Ref<PathFollower> follower;
    float standToFallTime = 2;
    float fallToStandTime = 2;
    GameState gameState = GameState::Menu;
    float water = 10;
    float WaterConsumptionSpeed = 20;
    Ref<Text> waterText;
    Ref<ParticleSystem> hoverPSLeft;
    Ref<ParticleSystem> hoverPSRight;
    bool CameraMovingBackwards = false;
    Ref<AudioSource> missleChargeAudioSource;
    Ref<AudioSource> hoverAudioSource;
    float chargeVolume = 0.5f;
    float hoverVolume = 0.5f;
    float missleLaunchVolume = 0.5f;

    void SetupFollower(FollowerForPlayer* forPlayer);
    void SetGameActive();

    void OnFirstRun() override;
    void Tick() override;
    void PhysicsStep() override;
    void OnTrigger(Collider& other) override;
    void OnContact(Collider& other) override;

    // Read-only views for probes and tests.
    bool pressing() const { return isPressing; }
    bool steering() const { return isMoving; }
    bool preparingToCharge() const { return isPreparingToCharge; }
    bool charging() const { return isCharging; }
    bool isLeftHanded() const { return leftHanded; }
    float MaxCharge() const { return maxCharge; }
    float WaterSpentOnAttack() const { return waterSpentOnAttack; }
    float HoverVolumeModifier() const { return hoverVolumeModifier; }
    WaterMissle* HeldMissle() const { return waterMissle.get(); }
    const Animator* AnimatorComponent() const { return animator.get(); }
    // Missiles this character has taken from the pool.
    int MisslesTaken() const { return misslesTaken; }

private:
    void ShowWater();
    void NewPress(Vec2 pointer, int screenWidth);
    void Steer(Vec2 pointer);
    void RaiseRunToCast();
    void Charge();
    void EndPress();
    void CalculateMaxCharge();
    Routine CastSpell();
    Routine FallAndStandUp();

    Ref<Animator> animator;
    Ref<RigidBody> rigidBody;
    Ref<Collider> coll;
    float maxMissleSize = 1.2f;
    float minMissleSize = 0.1f;
    Ref<WaterMissle> waterMissle;
    float chargeSpeed = 0.2f;
    float maxCharge = 1;
    Vec3 inputStartPosition{0};
    bool isPressing = false;
    bool isMoving = false;
    bool isPreparingToCharge = false;
    bool isCharging = false;
    Ref<GameController> gameController;
    Ref<GameObjectPool> gameObjectPool;
    float chargingTimer = 0;
    float waterSpentOnAttack = 0;
    Ref<AudioPlayer> audioPlayer;
    float globalVolume = 0;
    float hoverVolumeModifier = 0;
    float hoverFullVolumeTime = 0.5f;
    float hoverFullVolumeSpeed = 1 / 0.5f;
    bool leftHanded = false;
    int misslesTaken = 0;
    // The blend to the cast pose is set every frame: by its parameter's index, found again
    // only for another controller (held, so that its address still names it).
    std::shared_ptr<const AnimatorController> runToCastFor_;
    int runToCastIndex_ = -1;
    // The wand's swing and the runToCast it was made for: it holds still through a charge.
    float wandSwingFor_ = -1;
    Quat wandSwing_ = kIdentity;
};

}  // namespace rw
