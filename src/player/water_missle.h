#pragma once
// A water missile: carries its level; on its first contact it bursts, plays the
// impact sound, stops, and returns to the pool two seconds later.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioPlayer;
class Camera;
class Collider;
class ParticleSystem;
class RigidBody;
class Text;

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
    // A label over the drop with the level it would be cast with, shown while it is
    // charged; optional.
    Ref<GameObject> levelLabel;
    Ref<Text> levelText;

    void ShowLevel(bool shown, int level = 0);

    void OnEnable() override;
    void OnFirstRun() override;
    void OnContact(Collider& other) override;

private:
    Routine WaitAndDeactivate();

    Ref<AudioPlayer> audioPlayer;
    int shownLevel_ = 0;  // the level the label says, 0 before it says any
    Ref<Camera> camera_;
};

}  // namespace rw
