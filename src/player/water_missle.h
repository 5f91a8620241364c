#pragma once
// A water missile: carries its level; on its first contact it bursts, plays the
// impact sound, stops, and returns to the pool two seconds later.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class Collider;
class ParticleSystem;
class RigidBody;

class WaterMissle : public Component {
public:
    Ref<ParticleSystem> MissleEffect;
    Ref<ParticleSystem> CollisionEffect;
    Ref<RigidBody> rigidBody;
    Ref<Collider> collider;
    int Level = 1;
    // The drawn drop: hidden at impact while the burst plays, shown again when the
    // pool hands the missile out.
    Ref<GameObject> drop;

    void OnEnable() override;
    void OnFirstRun() override;
    void OnContact(Collider& other) override;

private:
    Routine WaitAndDeactivate();

    Ref<AudioPlayer> audioPlayer;
};

}  // namespace rw
