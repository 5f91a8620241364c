#pragma once
// The canvas of an enemy's level label: turned every frame to face straight away from
// the main camera, so the number reads the right way round from where the player is.
// While the enemy's animator is switched off because the enemy is out of sight (behind
// the camera or lost in the fog), its label is not turned either: it turns again on
// the frame the enemy is posed again. (What switches the animator off may switch the
// canvas off with it, to leave it out of the frame's ticks meanwhile.)
//
// Only drawing reads the turn: a frame's tick notes where the camera is, and the turn
// towards it is made when the scene is drawn (nothing moves an enemy between the
// two: its body moves in the physics steps before the ticks).
#include "platform/drawn_work.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class Animator;

class EnemyCanvas : public DrawnWork {
public:
    void OnFirstRun() override;
    void Tick() override;
    void BeforeDraw() override;

private:
    Ref<GameObject> lookAt;
    Ref<Animator> shownWith;  // the body's, when it has one
    Vec3 cameraAt_{0};        // where the camera was at the last tick that turns it
    bool turnPending_ = false;
};

}  // namespace rw
