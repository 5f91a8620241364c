/*
 * Switches two hint objects on and off from the game's state. LateTick runs the enemy hint's
 * countdown, then the farm hint's idle watch, and last shows their shared canvas if either is
 * active, so the canvas follows this frame's result. A first-time showing is claimed through
 * TakeOnce, which writes the saved key as it answers.
 */
#include "ui/hints_controller.h"

#include <cmath>

#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "game/saved_progress.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"

namespace rw {

namespace {
// Called every frame, so it touches the object only when its own active flag has to change; an
// unset reference is skipped.
void Show(const Ref<GameObject>& o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
}  // namespace

void HintsController::OnFirstRun() {
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    beam = scene().FindComponent<WaterBeam>(WaterBeam::WATER_BEAM_OBJECT_NAME);
    Show(farmHint, false);
    Show(enemyHint, false);
    Show(canvas, false);
}

// True the first time it is asked on this installation; the key remembers it.
bool HintsController::TakeOnce(const char* key) {
    // Asking uses the answer up, so callers must settle their other conditions first.
    PreferencesStore& prefs = runtime().prefs();
    if (prefs.GetInt(key, 0) != 0) return false;
    prefs.SetInt(key, 1);
    return true;
}

void HintsController::LateTick() {
    if (!gameController) return;
    const float dt = time().deltaTime;
    WatchTheRun(dt);
    WatchTheFarm(dt);
    Show(canvas, (farmHint && farmHint->activeSelf()) || (enemyHint && enemyHint->activeSelf()));
}

void HintsController::WatchTheRun(float dt) {
    if (!runSeen_ && gameController->CurrentGameState == GameState::Active) {
        runSeen_ = true;
        // The enemy test comes before TakeOnce: a level without enemies leaves the key unspent for
        // a later one.
        if (scene().FindWithTag("Enemy") && TakeOnce(game::ENEMY_HINT_SHOWN_PREF_KEY)) enemyHintLeft_ = enemyHintSeconds;
    }
    // Leaving the run drops whatever is left of the hint's time.
    if (gameController->CurrentGameState != GameState::Active) enemyHintLeft_ = 0;
    if (enemyHintLeft_ > 0) enemyHintLeft_ -= dt;
    Show(enemyHint, enemyHintLeft_ > 0);
}

void HintsController::WatchTheFarm(float dt) {
    // The beam destroys itself when its water is spent.
    WaterBeam* b = beam.get();
    const bool watering = gameController->CurrentGameState == GameState::Watering && b && b->StateActive;
    if (!watering) {
        Show(farmHint, false);
        return;
    }
    if (!wateringSeen_) {
        wateringSeen_ = true;
        farmFirstVisit_ = TakeOnce(game::FARM_HINT_SHOWN_PREF_KEY);
        beamIdle_ = 0;
    }
    // A held pointer counts as firing only once the beam has been initiated.
    const bool firing = b->BeamInitiated() && runtime().Service<Input>().PointerHeld();
    if (firing) {
        beamIdle_ = 0;
        farmFirstVisit_ = false;
    } else {
        beamIdle_ += dt;
    }
    // On the first visit the hint shows at once and until the first firing; afterwards it needs
    // idleSeconds without firing.
    const bool show = !firing && b->water > 0 && (farmFirstVisit_ || beamIdle_ >= idleSeconds);
    Show(farmHint, show);
    if (!show || !farmHand) return;
    // The hand presses down on the farm and lifts, once a second.
    handClock_ += dt;
    // press runs 0, 1, 0 at clock 0, 0.5 and 1, so the hand shifts by up to 40 units and shrinks
    // to 0.92.
    const float press = 0.5f - 0.5f * std::cos(handClock_ * 6.2832f);
    if (RectTransform* r = farmHand->GetComponent<RectTransform>()) r->anchoredPosition.y = 40 * press;
    const float s = 1 - 0.08f * press;
    farmHand->SetLocalScale(Vec3(s, s, 1));
}

}  // namespace rw
