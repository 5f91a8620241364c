#pragma once
// The canvas of an enemy's level label: turned every frame to face straight away from
// the main camera, so the number reads the right way round from where the player is.
// While the enemy's animator is switched off because the enemy is out of sight (behind
// the camera or lost in the fog), its label is not turned either: it turns again on
// the frame the enemy is posed again.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class Animator;

class EnemyCanvas : public Component {
public:
    void OnFirstRun() override;
    void Tick() override;

private:
    Ref<GameObject> lookAt;
    Ref<Animator> shownWith;  // the body's, when it has one
};

}  // namespace rw
