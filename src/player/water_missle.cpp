#include "player/water_missle.h"

#include "audio/audio_player.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/scene.h"

namespace rw {

void WaterMissle::OnEnable() {
    if (drop) drop->SetActive(true);
}

void WaterMissle::OnFirstRun() {
    if (GameObject* o = scene().Find(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME)) audioPlayer = o->GetComponent<AudioPlayer>();
}

void WaterMissle::OnContact(Collider& other) {
    // Two contacts that begin in the same step burst the missile once.
    if (collider && !collider->enabled()) return;
    if (MissleEffect) MissleEffect->Stop();
    if (CollisionEffect) CollisionEffect->Play();
    if (drop) drop->SetActive(false);
    if (audioPlayer) audioPlayer->PlayClip(audioPlayer->missleImpact, 1, 0, false, 0, 20);
    if (rigidBody) rigidBody->SetKinematic(true);
    if (collider) collider->SetEnabled(false);
    StartRoutine(WaitAndDeactivate());
}

Routine WaterMissle::WaitAndDeactivate() {
    co_await WaitSeconds{2};
    gameObject().SetActive(false);
}

}  // namespace rw
