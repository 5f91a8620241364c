#include "app/run_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/game_controller.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/input/input.h"
#include "platform/runtime.h"
#include "player/player_controller.h"

namespace rw::app {

namespace {

// The lane fraction of a world point between the character's lane edges.
float LaneFraction(const PlayerController& pc, Vec3 p) {
    const Vec3 l = pc.targetLeft->position(), r = pc.targetRight->position();
    Vec3 across = r - l;
    across.y = 0;
    const float len2 = glm::dot(across, across);
    if (len2 < 1e-6f) return 0.5f;
    Vec3 d = p - l;
    d.y = 0;
    return std::clamp(glm::dot(d, across) / len2, 0.0f, 1.0f);
}

}  // namespace

void RunBot::Survey(Scene& s) {
    droplets_.clear();
    gates_.clear();
    for (GameObject* o : s.FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG)) droplets_.push_back(o);
    for (GateDuo* duo : s.FindObjectsOfType<GateDuo>()) gates_.push_back(duo);
}

float RunBot::ChooseGoal(const PlayerController& pc) {
    const GameObject& me = pc.gameObject();
    const Vec3 at = me.position(), forward = me.forward();
    float best = std::numeric_limits<float>::infinity();
    float goal = -1;
    auto consider = [&](Vec3 p, float fraction) {
        const float ahead = glm::dot(p - at, forward);
        if (ahead < 0.3f || ahead > lookAhead || ahead >= best) return;
        best = ahead;
        goal = fraction;
    };
    // Each level comes with a new character: a new level to survey.
    if (surveyedFor_ != &pc) {
        surveyedFor_ = &pc;
        Survey(rt_.scene());
    }
    for (const Ref<GameObject>& o : droplets_)
        if (o && !o->destroyed()) consider(o->position(), LaneFraction(pc, o->position()));
    const auto w = static_cast<std::int32_t>(std::floor(pc.water));
    for (const Ref<GateDuo>& ref : gates_) {
        GateDuo* duo = ref.get();
        if (!duo || duo->crossed() || !duo->leftGate || !duo->rightGate) continue;
        auto result = [w](const Gate& g) { return g.IsMultiplication ? w * g.Value : w + g.Value; };
        const Gate& pick = result(*duo->leftGate) >= result(*duo->rightGate) ? *duo->leftGate : *duo->rightGate;
        // Aim well inside the chosen gate, clear of the post between the two.
        const float fraction = LaneFraction(pc, pick.gameObject().position());
        consider(duo->gameObject().position(), fraction < 0.5f ? std::min(fraction, 0.2f) : std::max(fraction, 0.8f));
    }
    return goal;
}

void RunBot::BeforeFrame() {
    ScriptedInput in(rt_.Service<Input>());
    PlayerController* pc = nullptr;
    if (rt_.hasScene())
        if (GameObject* o = rt_.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME))
            if (auto* gc = o->GetComponent<GameController>()) pc = gc->Player();
    const bool running = pc && pc->gameState == GameState::Active && pc->targetLeft && pc->targetRight;
    goal_ = running && !paused ? ChooseGoal(*pc) : -1;
    if (goal_ < 0) {
        if (holding_) in.PointerUp(anchor_);
        holding_ = false;
        return;
    }
    const float error = goal_ - pc->Lambda;
    if (!holding_) {
        if (std::fabs(error) < 0.02f) return;
        // A press on the steering side of the screen, whichever layout is set.
        const Input& input = rt_.Service<Input>();
        const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
        anchor_ = {pc->isLeftHanded() ? w * 0.25f : w * 0.75f, h * 0.62f};
        in.PointerDown(anchor_);
        holding_ = true;
        ++presses_;
        return;
    }
    // Rate steering: an offset proportional to the error closes it in about a
    // tenth of a second, capped where the rate saturates.
    const float rate = std::max(pc->lambdaMaxChangeSpeed, 0.01f);
    const float dx = std::clamp(error * PlayerController::MOVE_MAX_SWIPE_LENGTH / (rate * 0.1f), -110.0f, 110.0f);
    in.PointerMove(anchor_ + Vec2(dx, 0));
}

}  // namespace rw::app
