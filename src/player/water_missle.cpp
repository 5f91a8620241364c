/*
 * Carries a thrown missile from the pool's hand-out to its return. OnEnable restores the drop that
 * the last impact hid, ShowLevel keeps the label in step during a charge, and OnContact swaps the
 * flight for the burst. The object stays active until WaitAndDeactivate ends, so the pool cannot
 * lend it out during the burst.
 */
#include "player/water_missle.h"

#include <algorithm>
#include <string>

#include "audio/audio_player.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace rw {

void WaterMissle::OnEnable() {
    if (drop) drop->SetActive(true);
    ShowLevel(false);
}

void WaterMissle::ShowLevel(bool shown, int level) {
    if (!levelLabel) return;
    if (levelLabel->activeSelf() != shown) levelLabel->SetActive(shown);
    if (!shown) return;
    // The same size whatever the drop's, beside it on the side away from the caster's
    // own water label.
    const float scale = std::max(gameObject().localScale().x, 0.05f);
    // Cancels the missile's own scale: at 0.5 the label gets 2. The floor of 0.05 keeps a tiny
    // drop from blowing up the label or dividing by zero.
    levelLabel->SetLocalScale(Vec3(1 / scale));
    if (!camera_) camera_ = Camera::Main(scene());
    const Vec3 right = camera_ ? camera_->gameObject().right() : axis::right;
    levelLabel->SetPosition(gameObject().position() + right * (0.6f * scale + 0.75f) + axis::up * 0.1f);
    // The text is rebuilt only when the number changes, not on each charging frame.
    if (shown && levelText && level != shownLevel_) {
        levelText->SetText("Lv " + std::to_string(level));
        shownLevel_ = level;
    }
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
    // The disabled collider is also what the test at the top reads.
    if (collider) collider->SetEnabled(false);
    StartRoutine(WaitAndDeactivate());
}

Routine WaterMissle::WaitAndDeactivate() {
    co_await WaitSeconds{2};
    gameObject().SetActive(false);
}

}  // namespace rw
