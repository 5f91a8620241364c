/*
 * Turns pointer input into steering and spell casting, and moves the character from Active to
 * Watering or End. Tick reads the pointer and places the target, PhysicsStep drives the body
 * towards it, and the trigger and contact handlers change the water or end the run. NewPress
 * decides by screen side whether a press steers or charges, and it stays that kind until EndPress.
 * A charging press goes through RaiseRunToCast, Charge and CastSpell, which share waterMissle,
 * chargingTimer and waterSpentOnAttack. SetupFollower has to supply the target before the body can
 * follow it.
 */
#include "player/player_controller.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "rules/charge.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/animator/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/path/path_follower.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "player/follower_for_player.h"
#include "player/game_object_pool.h"
#include "player/run_events.h"
#include "player/water_missle.h"

namespace rw {

namespace {
void PlayEffect(const Ref<ParticleSystem>& ps) {
    if (ps) ps->Play();
}
void StopEffect(const Ref<ParticleSystem>& ps) {
    if (ps) ps->Stop();
}
void StopSound(const Ref<AudioSource>& source) {
    if (source) source->Stop();
}

// The water rounded down as a 32-bit integer; a count beyond the integer's range
// (only a script can set one) stops at its ends.
std::int32_t WholeWater(float water) {
    // Done in double because a float cannot hold 2147483647: it would round to 2147483648, and the
    // upper test would let that value through to an out-of-range cast.
    const double w = std::floor(static_cast<double>(water));
    if (!(w > -2147483648.0)) return INT32_MIN;  // NaN too
    if (w > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(w);
}

// 32-bit integer arithmetic that wraps as the game's counts always have, without
// the undefined behaviour of signed overflow.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// A value as its pop-up shows it: "+17", "-5", "×2".
std::string Signed(int v) {
    // A negative number brings its own sign from to_string, and zero shows as "+0".
    std::string s = v < 0 ? "" : "+";
    s += std::to_string(v);
    return s;
}
std::string Times(int v) {
    std::string s = "\xC3\x97";
    s += std::to_string(v);
    return s;
}
}  // namespace

// ---- start-up and activation ----

void PlayerController::OnFirstRun() {
    GameObject& self = gameObject();
    animator = self.GetComponent<Animator>();
    rigidBody = self.GetComponent<RigidBody>();
    coll = self.GetComponent<Collider>();
    // These three are found by object name and may be null in a smaller scene, so later uses test
    // them first.
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    audioPlayer = scene().FindComponent<AudioPlayer>(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
    gameObjectPool = scene().FindComponent<GameObjectPool>(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME);
    gameState = GameState::Menu;
    ShowWater();
    // Turns a duration into a rate: 0.5 seconds gives 2 per second. The duration must not be zero.
    hoverFullVolumeSpeed = 1 / hoverFullVolumeTime;
}

void PlayerController::ShowWater() {
    // Rounded down, so that -0.5 shows -1 and 12.7 shows 12.
    if (waterText) waterText->SetText(std::to_string(WholeWater(water)));
}

// A null rig leaves the earlier references in place. The rig's camera points are not taken here.
void PlayerController::SetupFollower(FollowerForPlayer* forPlayer) {
    if (!forPlayer) return;
    follower = forPlayer->follower;
    target = forPlayer->target;
    targetLeft = forPlayer->left;
    targetRight = forPlayer->right;
}

// The charge ceiling, the volume and the handedness are read once here, so a preference changed
// during a run counts from the next start. globalVolume has to be set before the charge sound's
// volume is worked out from it.
void PlayerController::SetGameActive() {
    gameState = GameState::Active;
    if (animator) animator->SetBool(ANIMATOR_GAME_STARTED_KEY, true);
    if (follower) follower->follow = true;
    if (gameController) gameController->SetGameActive();
    CalculateMaxCharge();
    globalVolume = audioPlayer ? audioPlayer->AudioVolume() : 1.0f;
    if (missleChargeAudioSource) missleChargeAudioSource->SetVolume(globalVolume * chargeVolume);
    leftHanded = runtime().prefs().GetInt(GameController::LEFT_HANDED_PREF_KEY, 0) != 0;
}

void PlayerController::CalculateMaxCharge() {
    PreferencesStore& prefs = runtime().prefs();
    if (prefs.GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0) > 300)
        maxCharge = 1.4f;
    else
        maxCharge = prefs.GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0) < 101 ? 1.0f : 1.2f;
}

// ---- the frame: input, placement, wand, hover sound ----

void PlayerController::Tick() {
    // Runs before the pause and state tests, so the label follows the water in every state.
    ShowWater();
    // While the game stands still (paused, or covered by the social SDK) the pointer
    // steers, charges and casts nothing: the taps are the pause panel's.
    if (time().timeScale <= 0) return;
    Input& input = runtime().Service<Input>();
    if (gameState == GameState::Intro) {
        // The tap that starts the run neither steers nor charges.
        if (input.PointerPressed()) SetGameActive();
        // isPressing is still false here, so holding the starting tap does nothing until the
        // pointer is pressed again.
        return;
    }
    if (gameState != GameState::Active) return;

    const Vec2 pointer = input.pointerPosition();
    if (input.PointerPressed()) {
        NewPress(pointer, input.screenWidth());
    } else if (input.PointerHeld() && isPressing) {
        if (isMoving)
            Steer(pointer);
        else if (isPreparingToCharge)
            RaiseRunToCast();
        else if (isCharging)
            Charge();
    } else if (input.PointerReleased() && isPressing) {
        EndPress();
    }

    // Lambda 0 is the left point, 1 the right and 0.5 halfway. The target is placed anew each
    // active frame, from wherever the two points are now.
    if (target && targetLeft && targetRight)
        target->SetPosition(targetRight->position() * Lambda + targetLeft->position() * (1 - Lambda));
    if (Animator* a = animator.get()) {
        if (a->controller != runToCastFor_) {
            // The index is looked up once for each controller. A negative one means there is no
            // such parameter or no controller, and the value then goes by name.
            runToCastFor_ = a->controller;
            runToCastIndex_ = runToCastFor_ ? runToCastFor_->ParameterIndex(ANIMATOR_RUN_TO_CAST_KEY) : -1;
        }
        if (runToCastIndex_ >= 0)
            a->SetFloat(runToCastIndex_, runToCast);
        else
            a->SetFloat(ANIMATOR_RUN_TO_CAST_KEY, runToCast);  // says once that there is none
    }
    if (wand) {
        // wandSwingFor_ starts at -1, outside the 0 to 1 range of runToCast, so the first frame
        // makes the rotation. At 0.5 the wand swings 65 degrees.
        if (runToCast != wandSwingFor_) {
            wandSwing_ = AngleAxisDegrees(runToCast * 130.0f, axis::right);
            wandSwingFor_ = runToCast;
        }
        wand->SetLocalRotation(wandSwing_);
    }

    // EndPress leaves the hover sound playing and this fades it out: at 2 per second a full volume
    // takes half a second, then the source stops. A new steering press starts again from silence.
    if (!isMoving && hoverVolumeModifier > 0) {
        hoverVolumeModifier -= hoverFullVolumeSpeed * time().deltaTime;
        if (hoverVolumeModifier <= 0) {
            hoverVolumeModifier = 0;
            StopSound(hoverAudioSource);
        }
        if (hoverAudioSource) hoverAudioSource->SetVolume(globalVolume * hoverVolume * hoverVolumeModifier);
    }
}

void PlayerController::NewPress(Vec2 pointer, int screenWidth) {
    inputStartPosition = Vec3(pointer, 0);
    const float half = static_cast<float>(screenWidth) * 0.5f;
    // A pointer exactly on the middle line fails both comparisons, so it charges for either hand.
    const bool steeringSide = leftHanded ? pointer.x < half : pointer.x > half;
    if (steeringSide) {
        isPressing = true;
        isMoving = true;
        if (animator) animator->SetBool(ANIMATOR_FLOATING_KEY, true);
        PlayEffect(hoverPSLeft);
        PlayEffect(hoverPSRight);
        // Playback starts silent, and Steer raises the volume from here while the press is held.
        hoverVolumeModifier = 0;
        if (hoverAudioSource) {
            hoverAudioSource->SetVolume(0);
            hoverAudioSource->Play();
        }
    } else if (WholeWater(water) >= 1) {
        // With less than one whole unit of water, say 0.9, this is skipped. isPressing stays false
        // and the whole hold is ignored.
        isPreparingToCharge = true;
        isPressing = true;
    }
}

void PlayerController::Steer(Vec2 pointer) {
    // In the layout's reference pixels, so that any screen steers as the 540-pixel one.
    const int screenWidth = runtime().Service<Input>().screenWidth();
    const float toReference = screenWidth > 0 ? STEER_REFERENCE_WIDTH / static_cast<float>(screenWidth) : 1.0f;
    // Measured from where the press began, not from the last frame, so a finger held still off
    // that point keeps steering. On a 1080-pixel screen a drag of 120 pixels counts as 60, a
    // factor of 0.6, and Lambda moves 2.4 a second at the default speed.
    const float dx = (pointer.x - inputStartPosition.x) * toReference;
    const float factor = std::fabs(dx) > MOVE_MAX_SWIPE_LENGTH ? (dx >= 0 ? 1.0f : -1.0f) : dx / MOVE_MAX_SWIPE_LENGTH;
    Lambda += lambdaMaxChangeSpeed * factor * time().deltaTime;
    // Keeps the target between the left and right points.
    if (Lambda > 1) Lambda = 1;
    if (Lambda < 0) Lambda = 0;

    if (hoverVolumeModifier < 1) {
        hoverVolumeModifier += hoverFullVolumeSpeed * time().deltaTime;
        if (hoverVolumeModifier > 1) hoverVolumeModifier = 1;
    }
    if (hoverAudioSource) hoverAudioSource->SetVolume(globalVolume * hoverVolume * hoverVolumeModifier);
}

void PlayerController::EndPress() {
    // CastSpell still needs waterMissle and waterSpentOnAttack, so the resets below leave both
    // alone. A release before isCharging is set casts nothing and has spent no water.
    if (isCharging) StartRoutine(CastSpell());
    isPressing = false;
    if (isMoving) {
        if (animator) animator->SetBool(ANIMATOR_FLOATING_KEY, false);
        StopEffect(hoverPSLeft);
        StopEffect(hoverPSRight);
    }
    isCharging = false;
    isMoving = false;
    isPreparingToCharge = false;
    runToCast = 0;
    missleCharge = 0;
}

// ---- charging and casting ----

void PlayerController::RaiseRunToCast() {
    // The preparation lasts 1 / runToCastSpeed seconds, one second by default.
    runToCast += runToCastSpeed * time().deltaTime;
    if (runToCast < 1) return;

    isPreparingToCharge = false;
    isCharging = true;
    runToCast = 1;
    PlayEffect(castEffect);
    if (missleChargeAudioSource) missleChargeAudioSource->Play();
    // A missile is taken only once the preparation is complete, so a short press uses none.
    // Without a pool it stays null, and Charge still spends water.
    waterMissle = gameObjectPool ? gameObjectPool->GetWaterMissleFromPool() : nullptr;
    if (WaterMissle* m = waterMissle.get()) {
        ++misslesTaken;
        // Moved to the casting hand's effect before its own effect plays, since it comes from
        // storage or from where it last burst.
        if (castEffect) m->gameObject().SetPosition(castEffect->gameObject().position());
        m->gameObject().SetLocalScale(Vec3(minMissleSize));
        PlayEffect(m->MissleEffect);
    }
    chargingTimer = 0;
    waterSpentOnAttack = 0;
}

void PlayerController::Charge() {
    // At 1 or below, charging stops and what is left stays with the character, while the missile
    // is still held and moved.
    if (water > 1) {
        missleCharge += chargeSpeed * time().deltaTime;
        // At the ceiling neither size nor spending grows any more. With chargeSpeed 0.2, a ceiling
        // of 1.0 is reached in 5 seconds and 1.4 in 7.
        if (missleCharge >= maxCharge) {
            missleCharge = maxCharge;
        } else {
            // The rate is taken before the timer advances, so the first second runs at the base
            // rate. At 20 it costs about 20, then 40, then 80; two seconds spend about 60.
            const float rate = rules::ChargeRate(chargingTimer, WaterConsumptionSpeed);
            const float spend = rate * time().deltaTime;
            waterSpentOnAttack += spend;
            water = std::max(water - spend, 0.0f);
            chargingTimer += time().deltaTime;
        }
    }
    // Not clamped: a ceiling above 1 grows the missile past its largest size.
    const float scale = minMissleSize * (1 - missleCharge) + missleCharge * maxMissleSize;
    // Scale and position are set before ShowLevel, which reads both to size and place the label.
    if (WaterMissle* m = waterMissle.get()) {
        m->gameObject().SetLocalScale(Vec3(scale));
        if (castEffect) m->gameObject().SetPosition(castEffect->gameObject().position());
        // The level it will be cast with, as it grows.
        m->ShowLevel(true, Wrap(static_cast<std::int64_t>(WholeWater(waterSpentOnAttack)) + 1));
    }
}

Routine PlayerController::CastSpell() {
    StopEffect(castEffect);
    StopSound(missleChargeAudioSource);
    if (animator) animator->SetBool(ANIMATOR_CAST_SPELL_KEY, true);
    if (WaterMissle* m = waterMissle.get()) {
        // Spending 12.7 gives level 13, and a release straight after charging begins gives level
        // 1. The sum is made in 64 bits so that adding one to the largest integer cannot overflow.
        m->Level = Wrap(static_cast<std::int64_t>(WholeWater(waterSpentOnAttack)) + 1);
        // The parked missile becomes a moving body first, then flies along the character's forward
        // direction at 15 units a second. Its collider comes on at the throw, so it touches
        // nothing while held.
        if (m->rigidBody) {
            m->rigidBody->SetKinematic(false);
            m->rigidBody->SetVelocity(gameObject().forward() * 15.0f);
        }
        if (m->collider) m->collider->SetEnabled(true);
    }
    if (audioPlayer) audioPlayer->PlayClip(audioPlayer->missleLaunch, missleLaunchVolume, 0, false, 0, 20);
    if (WaterMissle* m = waterMissle.get()) {
        RunEvents::Report(scene(), RunEvents::Kind::MissileLaunch, m->gameObject().position());
        m->ShowLevel(false);
    }
    // The animator flag stays up across this wait so that the animator can see it, then drops
    // ready for the next cast.
    co_await WaitSeconds{JUST_ENOUGHT_TIME_FOR_ANIMATOR_CAST_TRANSITION};
    if (animator) animator->SetBool(ANIMATOR_CAST_SPELL_KEY, false);
    // The default one-second preparation outlasts the 0.1-second wait, so this does not clear the
    // total of a following charge. waterMissle keeps naming the thrown missile until then.
    waterSpentOnAttack = 0;
}

// ---- the body ----

void PlayerController::PhysicsStep() {
    if (gameState != GameState::Active) return;
    if (!target || !rigidBody) return;
    // The speed is proportional to the gap: 2 units away at horizontalSpeed 1 gives 2 units a
    // second, easing off as the gap closes. The height is dropped, so each step also sets the
    // vertical velocity to zero.
    Vec3 gap = target->position() - gameObject().position();
    gap.y = 0;
    // Faces along the path rather than along the gap, so moving sideways does not turn the
    // character.
    if (follower) gameObject().SetForward(follower->gameObject().forward());
    rigidBody->SetVelocity(gap * horizontalSpeed);
}

// ---- the end point, droplets, gates and enemies ----

void PlayerController::OnTrigger(Collider& other) {
    if (other.CompareTag(GameController::ENPOINT_TAG)) {
        // Leaving Active stops steering in Tick and the velocity updates in PhysicsStep, which
        // would otherwise set the body moving again.
        gameState = GameState::Watering;
        if (animator) animator->SetBool(ANIMATOR_WATER_DANCE_KEY, true);
        if (rigidBody) {
            rigidBody->SetVelocity(Vec3(0));
            rigidBody->SetKinematic(true);
        }
        // With too little water to pour, the run ends at once. The argument is true here and false
        // in OnContact, where an enemy ends the run.
        if (water <= 1) {
            if (gameController) gameController->Endgame(true);
        } else {
            if (gameController) gameController->SetWateringState(water);
            if (audioPlayer) audioPlayer->PlayClip(audioPlayer->transitionToFarm, 1, 0, false, 0, 20);
        }
        // Tick returns early once the state is Watering, so its fade would not finish this sound.
        StopSound(hoverAudioSource);
        StopSound(missleChargeAudioSource);
    } else if (other.CompareTag(WaterDroplet::WATER_DROPLET_TAG)) {
        water += WaterDroplet::WATER_DROPLET_VALUE;
        if (gameObjectPool)
            if (ParticleSystem* ps = gameObjectPool->GetWaterCollectedPSFromPool()) {
                ps->gameObject().SetPosition(other.gameObject().position());
                ps->Play();
            }
        if (audioPlayer) audioPlayer->PlayClip(audioPlayer->waterCollected, 1, 0, false, 0, 20);
        RunEvents::Report(scene(), RunEvents::Kind::Droplet, gameObject().position(),
                          Signed(WaterDroplet::WATER_DROPLET_VALUE));
        // Last, because the effect above reads the droplet's position.
        scene().Destroy(other.gameObject());
    } else if (other.CompareTag(Gate::GATE_TAG)) {
        Gate* gate = other.gameObject().GetComponent<Gate>();
        // When GateCrossed() returns false the gate changes no water and reports nothing.
        if (!gate || !gate->GateCrossed()) return;
        // The fraction is lost at a gate: 12.7 becomes 24 at "×2" and 29 at "+17". The 64-bit
        // product cannot overflow before Wrap brings it back to 32 bits, where 2,000,000,000
        // doubled becomes -294,967,296.
        const std::int64_t w = WholeWater(water);
        water = static_cast<float>(Wrap(gate->IsMultiplication ? w * gate->Value : w + gate->Value));
        if (audioPlayer) audioPlayer->PlayClip(audioPlayer->gatePass, 1, 0, false, 0, 20);
        RunEvents::Report(scene(), RunEvents::Kind::Gate, gameObject().position(),
                          gate->IsMultiplication ? Times(gate->Value) : Signed(gate->Value));
    }
}

void PlayerController::OnContact(Collider& other) {
    if (!other.CompareTag(ENEMY_COLLIDER_TAG) || gameState != GameState::Active) return;
    // Set first, so any further enemy contact is ignored and the defeat is handled once.
    gameState = GameState::End;
    if (coll) coll->SetEnabled(false);
    if (rigidBody) {
        rigidBody->SetConstraints(Freeze::Rotation);
        Vec3 forward = follower ? follower->gameObject().forward() : gameObject().forward();
        // The knockback is set before FallAndStandUp starts, because that routine adds its lift to
        // the current velocity; setting it afterwards would overwrite a lift already given.
        rigidBody->SetVelocity(forward * -2.0f);
    }
    StartRoutine(FallAndStandUp());
    if (animator) animator->SetBool(ANIMATOR_LOST_KEY, true);
    if (gameController) gameController->Endgame(false);
    if (follower) follower->SetDirection(PathFollower::Direction::Backward);
    CameraMovingBackwards = true;
    if (audioPlayer) audioPlayer->PlayClip(audioPlayer->enemyAttack, 1, 0, false, 0, 20);
    RunEvents::Report(scene(), RunEvents::Kind::Hit, gameObject().position());
}

Routine PlayerController::FallAndStandUp() {
    // Gravity aside, 0.2 units over 2 seconds is a rise of 0.1 a second, added to the knockback.
    // Both times must be above zero, as they are divisors.
    if (rigidBody) rigidBody->AddForce(axis::up * (FLOOR_HEIGHT_ADJUSTMENT_ON_FALL / standToFallTime), ForceMode::VelocityChange);
    co_await WaitSeconds{standToFallTime};
    // Replaces the whole velocity, so the backward slide ends as the body starts down.
    if (rigidBody) rigidBody->SetVelocity(-axis::up * (FLOOR_HEIGHT_ADJUSTMENT_ON_STAND / fallToStandTime));
    co_await WaitSeconds{fallToStandTime};
    // Holds the body where it ended, since nothing drives it after the run.
    if (rigidBody) rigidBody->SetKinematic(true);
}

}  // namespace rw
