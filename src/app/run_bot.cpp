#include "app/run_bot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "enemies/bat.h"
#include "enemies/dragon.h"
#include "rules/charge.h"
#include "enemies/enemy_body.h"
#include "enemies/orc.h"
#include "game/game_controller.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/render/particles.h"
#include "platform/runtime.h"
#include "player/player_controller.h"
#include "player/water_missle.h"

namespace rw::app {

namespace {

constexpr float kMissileSpeed = 15;  // what a cast gives the missile
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;      // the physics step
constexpr int kTrackSteps = 400;    // eight seconds ahead

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

Vec3 FlatUnit(Vec3 v, Vec3 fallback) {
    v = Flat(v);
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : fallback;
}

// A sweep from its timer, direction and speed, as the kind runs it: the eased fraction
// rises over one sweep and turns round at each end.
float SweepAfter(float timer, bool rising, float speed, float seconds) {
    const float x = timer + speed * std::max(seconds, 0.0f);
    const float turns = std::floor(x);
    if (static_cast<long long>(turns) % 2 != 0) rising = !rising;
    const float e = EaseSweep(x - turns);
    return rising ? e : 1 - e;
}

// How far the harmful collider reaches from its centre, across the path.
float HarmRadius(const EnemyBody& e) {
    const Collider* c = e.HarmfulCollider();
    if (!c) return 0.5f;
    const Vec3 scale = c->gameObject().lossyScale();
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) return sphere->radius() * s;
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) return capsule->radius() * s;
    return 0.5f * s;
}

// How far the harmful collider reaches down from its centre.
float HarmDepth(const EnemyBody& e) {
    const Collider* c = e.HarmfulCollider();
    if (!c) return 0.5f;
    const float s = std::fabs(c->gameObject().lossyScale().y);
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) return 0.5f * capsule->height() * s;
    return HarmRadius(e);
}

}  // namespace

// ---- the level as it stands ----

void RunBot::Survey(Scene& s, PlayerController& pc) {
    surveyedFor_ = &pc;
    droplets_.clear();
    gates_.clear();
    gateSide_.clear();
    foes_.clear();
    for (GameObject* o : s.FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG)) droplets_.push_back(o);
    for (GateDuo* duo : s.FindObjectsOfType<GateDuo>()) {
        gates_.push_back(duo);
        gateSide_.push_back(std::uniform_int_distribution<int>(0, 1)(rng_) == 0);
    }
    follower_ = pc.follower.get();
    spline_ = follower_ ? follower_->spline.get() : nullptr;
    if (!spline_) return;
    const Vec3 l = pc.targetLeft->position(), r = pc.targetRight->position();
    // Lambda 1 is the lane's right edge, whichever way the cross product points.
    rightSign_ = 1;
    if (glm::dot(r - l, FrameAt(follower_->distance()).right) < 0) rightSign_ = -1;
    const Frame lane = FrameAt(follower_->distance());
    laneWidth_ = std::max(glm::length(Flat(r - l)), 0.1f);
    laneCentre_ = glm::dot((l + r) * 0.5f - lane.point, lane.right);
    castHeight_ = pc.castEffect ? pc.castEffect->gameObject().position().y - lane.point.y : 1.0f;
    missileLeastRadius_ = 0;
    if (const WaterMissle* m = s.FindObjectOfType<WaterMissle>(true))
        if (const auto* sphere = dynamic_cast<const SphereCollider*>(m->collider.get())) missileLeastRadius_ = sphere->minRadius();
    gateAt_.clear();
    for (const Ref<GateDuo>& duo : gates_) gateAt_.push_back(NearestDistance(duo->gameObject().position()));
    for (EnemyBody* e : s.FindObjectsOfType<EnemyBody>()) {
        Foe f;
        f.body = e;
        f.distance = NearestDistance(e->gameObject().position());
        foes_.push_back(std::move(f));
    }
    std::sort(foes_.begin(), foes_.end(), [](const Foe& a, const Foe& b) { return a.distance < b.distance; });
}

RunBot::Frame RunBot::FrameAt(float distance) const {
    Frame f;
    const SplinePoint p = spline_->Evaluate(std::clamp(distance, 0.0f, spline_->Length()));
    f.point = p.position;
    f.tangent = glm::normalize(p.tangent);
    f.right = rightSign_ * glm::cross(axis::up, FlatUnit(p.tangent, axis::forward));
    return f;
}

float RunBot::LambdaAt(Vec3 world, float distance) const {
    const Frame f = FrameAt(distance);
    return 0.5f + (glm::dot(world - f.point, f.right) - laneCentre_) / laneWidth_;
}

float RunBot::NearestDistance(Vec3 world) const {
    auto gap = [&](float d) {
        const Vec3 v = Flat(spline_->PointAt(d) - world);
        return glm::dot(v, v);
    };
    float best = 0, bestGap = std::numeric_limits<float>::infinity();
    for (float d = 0; d <= spline_->Length(); d += 1) {
        const float g = gap(d);
        if (g < bestGap) bestGap = g, best = d;
    }
    for (float step = 0.5f; step > 0.01f; step *= 0.5f)
        for (float d : {best - step, best + step})
            if (d >= 0 && d <= spline_->Length() && gap(d) < bestGap) bestGap = gap(d), best = d;
    return best;
}

void RunBot::Track(const Foe& foe) const {
    foe.trackedAt = rt_.time().time;
    foe.track.clear();
    EnemyBody* body = foe.body.get();
    Vec3 p = body->gameObject().position();
    // Each physics step sets the body's velocity to the gap to its mark times a gain.
    std::function<Vec3(float)> mark;
    float gain = 0;
    bool flat = true;
    if (auto* bat = dynamic_cast<Bat*>(body); bat && bat->targetLeft && bat->targetRight) {
        const Vec3 r = bat->targetRight->position(), l = bat->targetLeft->position();
        mark = [=](float t) {
            const float f = SweepAfter(bat->Timer(), bat->DirectionRight(), bat->lambdaChangeSpeed, t);
            return r * f + l * (1 - f);
        };
        gain = bat->horizontalSpeed;
    } else if (auto* dragon = dynamic_cast<Dragon*>(body); dragon && dragon->targetTop && dragon->targetBottom) {
        const Vec3 top = dragon->targetTop->position(), bottom = dragon->targetBottom->position();
        mark = [=](float t) {
            const float f = SweepAfter(dragon->Timer(), dragon->DirectionUp(), dragon->sigmaChangeSpeed, t);
            return top * f + bottom * (1 - f);
        };
        gain = dragon->verticalSpeed;
        flat = false;
    }
    if (!mark) return;
    foe.track.reserve(kTrackSteps);
    foe.track.push_back(p);
    for (int k = 1; k < kTrackSteps; ++k) {
        Vec3 gap = mark(static_cast<float>(k) * kStep) - p;
        if (flat) gap.y = 0;
        p += gap * gain * kStep;
        foe.track.push_back(p);
    }
}

// Each kind's motion, run forward: bats sweep across, dragons up and down, orcs run
// back and forth along their stretch; skeletons stand.
RunBot::Sighting RunBot::Predict(const Foe& foe, float t) const {
    EnemyBody* body = foe.body.get();
    const GameObject& o = body->gameObject();
    Sighting s{o.position(), foe.distance};
    // The harmful collider sits where it sits on the body.
    const Vec3 part = body->HarmfulCollider() ? body->HarmfulCollider()->gameObject().position() - o.position() : Vec3(0);
    if (body->IsDead()) return s;
    if (dynamic_cast<Bat*>(body) || dynamic_cast<Dragon*>(body)) {
        if (t <= 0) {
            s.position += part;
            return s;  // where it is now needs no look ahead
        }
        if (foe.trackedAt != rt_.time().time) Track(foe);
        if (!foe.track.empty()) {
            const float k = std::clamp(t / kStep, 0.0f, static_cast<float>(foe.track.size() - 1));
            const auto i = static_cast<std::size_t>(k);
            const std::size_t j = std::min(i + 1, foe.track.size() - 1);
            s.position = glm::mix(foe.track[i], foe.track[j], k - static_cast<float>(i));
        }
    } else if (auto* orc = dynamic_cast<Orc*>(body); orc && orc->IsMoving() && orc->follower) {
        const PathFollower& f = *orc->follower;
        const float from = f.clipFrom(), to = f.clipTo(), span = std::max(to - from, 1e-3f);
        float d = f.distance();
        bool back = f.direction() == PathFollower::Direction::Backward;
        float travel = f.speed * std::max(t, 0.0f);
        int turns = 0;
        while (travel > 0 && turns < 64) {
            const float room = back ? d - from : to - d;
            if (travel <= room) {
                d += back ? -travel : travel;
                break;
            }
            travel -= room;
            d = back ? from : to;
            back = !back;
            ++turns;
            if (travel > 2 * span) travel = std::fmod(travel, 2 * span);
        }
        // Its marks turn round with it, so mirroring its lane at a turn keeps it on
        // the same side of the path.
        const float lambda = orc->target ? LambdaAt(orc->target->position(), f.distance()) : 0.5f;
        const Frame at = FrameAt(d);
        const Vec3 p = at.point + at.right * ((lambda - 0.5f) * laneWidth_ + laneCentre_);
        s.position = {p.x, s.position.y, p.z};
        s.distance = d;
    } else if (auto* still = dynamic_cast<Orc*>(body); still && still->follower) {
        s.distance = still->follower->distance();
    }
    s.position += part;
    return s;
}

const RunBot::Foe* RunBot::NextFoe(float from, float within, const EnemyBody* skip) const {
    const Foe* best = nullptr;
    float bestAt = std::numeric_limits<float>::infinity();
    for (const Foe& f : foes_) {
        if (!f.body || f.body->IsDead() || f.body == skip) continue;
        const float at = Predict(f, 0).distance;
        if (at > from && at < from + within && at < bestAt) bestAt = at, best = &f;
    }
    return best;
}

// ---- choices ----

bool RunBot::PlanShot(const PlayerController& pc, float& aim) {
    aim = -1;
    const float s0 = follower_->distance(), v = std::max(follower_->speed, 0.1f);
    // One with a missile on its way is left to it; the next is planned meanwhile.
    const EnemyBody* pending = rt_.time().time < shotLands_ ? shotAt_.get() : nullptr;
    const Foe* foe = NextFoe(s0, v * 9 + 34, pending);
    if (!foe) return false;
    // Of several side by side, the weakest opens the way.
    const float ahead = Predict(*foe, 0).distance;
    bool wall = false;
    for (const Foe& f : foes_) {
        if (!f.body || f.body->IsDead() || &f == foe || f.body == pending ||
            std::fabs(Predict(f, 0).distance - ahead) > 1.5f)
            continue;
        wall = true;
        if (f.body->Level < foe->body->Level) foe = &f;
    }
    // Through a pass the character follows its missile: shot from close by, but with
    // room to step into the gap the missile opens.
    // One that sweeps comes into reach once a sweep: it may be shot from further off,
    // after a longer wait.
    const bool sweeps = dynamic_cast<Bat*>(foe->body.get()) || dynamic_cast<Dragon*>(foe->body.get());
    const float longest = wall ? 8.0f : sweeps ? 32.0f : 22.0f, shortest = wall ? 4.0f : 1.5f;
    const float longestWait = sweeps ? 6.0f : 4.0f;
    const float need = static_cast<float>(std::max(foe->body->Level - 1, 0));
    const float runUp = 1 / std::max(pc.runToCastSpeed, 0.1f);
    const float charge = runUp + rules::SecondsToSpend(need, pc.WaterConsumptionSpeed);
    // The last frame of a charge overshoots by up to one frame of spending.
    const float overshoot = pc.WaterConsumptionSpeed * std::exp2(std::floor(charge - runUp)) * kFrame;
    if (pc.water - need - overshoot < 1.05f || charge - runUp > 5 * pc.MaxCharge() - kFrame) return false;
    const float prep = charge + 2 * kFrame;  // the press and the release each take a frame
    // It grows as it charges, to about half a unit across when fully charged.
    const float missileRadius =
        std::max(missileLeastRadius_, 0.05f + 0.55f * std::min(1.0f, 0.2f * (charge - runUp)));
    const float rate = std::max(pc.lambdaMaxChangeSpeed, 0.1f);
    for (float wait = 0; wait <= longestWait; wait += 0.05f) {
        const float release = wait + prep;
        const float sr = s0 + v * release;
        if (sr > spline_->Length()) break;
        const Sighting atRelease = Predict(*foe, release);
        const float gap = atRelease.distance - sr;
        if (gap < shortest) break;  // later starts only come closer
        if (gap > longest) continue;  // a long flight lets curves and sweeps spoil the aim
        float flight = gap / kMissileSpeed;
        Sighting hit = atRelease;
        for (int k = 0; k < 3; ++k) {
            hit = Predict(*foe, release + flight);
            flight = std::max(hit.distance - sr, 0.0f) / kMissileSpeed;
        }
        const Frame fr = FrameAt(sr);
        // Dragons only come down into reach now and then.
        const float missileY = fr.point.y + castHeight_ + kMissileSpeed * flight * fr.tangent.y;
        const float size = 1 + static_cast<float>(foe->body->Level) / 100;  // bigger enemies stand taller
        if (std::fabs(hit.position.y - missileY) > 0.3f + 0.6f * size) continue;
        // Nothing else in the line of fire: a bigger one beside it would take the hit.
        auto clearFrom = [&](float lambda) {
            const Vec3 from = fr.point + fr.right * ((lambda - 0.5f) * laneWidth_ + laneCentre_);
            for (const Foe& other : foes_) {
                if (&other == foe || !other.body || other.body->IsDead()) continue;
                const Sighting o = Predict(other, release);
                if (o.distance < sr || o.distance > hit.distance + 1) continue;
                const float t = (o.distance - sr) / kMissileSpeed;
                const Sighting then = Predict(other, release + t);
                const Vec3 m = from + Flat(fr.tangent) * (kMissileSpeed * t);
                if (glm::length(Flat(then.position - m)) < HarmRadius(*other.body) + missileRadius + 0.1f) return false;
            }
            return true;
        };
        // The missile leaves on the character's centre line: aimed at the enemy's
        // middle, or off it where something stands in the way.
        const float middle = LambdaAt(hit.position, sr);
        const float offMiddle = 0.6f * HarmRadius(*foe->body) / laneWidth_;
        float lambda = -1;
        for (float shift : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f}) {
            const float l = middle + shift * offMiddle;
            if (l >= 0 && l <= 1 && clearFrom(l)) {
                lambda = l;
                break;
            }
        }
        if (lambda < 0) continue;
        const float reach = rate * wait * 0.6f;
        if (std::fabs(lambda - pc.Lambda) > std::max(reach, 0.03f)) continue;
        // A gate met while charging is passed in the lane the charge holds: only one on
        // the side of the gate it wants, clear of the post between the two.
        bool gateKept = true;
        for (std::size_t i = 0; i < gates_.size(); ++i) {
            const GateDuo* duo = gates_[i].get();
            if (!duo || duo->crossed() || !duo->leftGate || !duo->rightGate) continue;
            // The character trails its mark: a pair the mark has passed may still be ahead of it.
            if (gateAt_[i] > sr + 1) continue;
            const bool left = PicksLeft(i, pc);
            if ((lambda < 0.5f) != left || std::fabs(lambda - 0.5f) < 0.12f) gateKept = false;
        }
        if (!gateKept) continue;
        aim = lambda;
        if (wait < 0.05f && std::fabs(lambda - pc.Lambda) < 0.03f) {
            prey_ = foe->body;
            need_ = need;
            return true;
        }
        return false;
    }
    return false;
}

float RunBot::AvoidGoal(const PlayerController& pc, float& nearest) {
    const float s0 = follower_->distance(), v = std::max(follower_->speed, 0.1f);
    spots_.clear();
    const Foe* first = NextFoe(s0 - 2, 18);
    if (!first) return -1;
    nearest = Predict(*first, 0).distance - s0;
    // Where each enemy will be while the character passes it: the character trails its
    // mark on the path a little.
    const float me = s0 - v / std::max(pc.horizontalSpeed, 0.1f);
    for (const Foe& f : foes_) {
        if (!f.body || f.body->IsDead()) continue;
        const float radius = HarmRadius(*f.body);
        const float reach = radius + 0.6f;
        const Sighting now = Predict(f, 0);
        if (now.distance < me - reach || now.distance > s0 + 20) continue;
        for (float t = 0; t <= 2.5f; t += 0.05f) {
            const Sighting at = Predict(f, t);
            const float mine = me + v * t;
            if (at.distance - mine > reach) continue;
            if (mine - at.distance > reach) break;  // passed
            const Frame fr = FrameAt(at.distance);
            // High enough to pass under: the character stands about two units tall.
            if (at.position.y - HarmDepth(*f.body) - fr.point.y > 2.1f) continue;
            // The character's own radius and a little to spare.
            spots_.push_back({LambdaAt(at.position, at.distance), (radius + 0.55f) / laneWidth_});
        }
    }
    if (spots_.empty() || Clearance(pc.Lambda) > 0.08f) return -1;
    float best = pc.Lambda, bestClear = -std::numeric_limits<float>::infinity();
    for (int k = 0; k <= 20; ++k) {
        const float lambda = 0.05f * static_cast<float>(k);
        // The widest gap, and of two alike the nearer.
        const float c = std::min(Clearance(lambda), 0.25f) - 0.05f * std::fabs(lambda - pc.Lambda);
        if (c > bestClear) bestClear = c, best = lambda;
    }
    return best;
}

// How far a lane stays from every enemy the character is about to pass (in lane
// fractions beyond their reach): negative where it would touch one.
float RunBot::Clearance(float lambda) const {
    float c = std::numeric_limits<float>::infinity();
    for (const Spot& sp : spots_) c = std::min(c, std::fabs(lambda - sp.lambda) - sp.radius);
    return c;
}

float RunBot::GateGoal(const PlayerController& pc, float& nearest) {
    const GameObject& me = pc.gameObject();
    const Vec3 at = me.position(), forward = me.forward();
    float goal = -1;
    nearest = std::numeric_limits<float>::infinity();
    auto consider = [&](Vec3 p, float fraction) {
        const float ahead = glm::dot(p - at, forward);
        if (ahead < 0.3f || ahead > lookAhead || ahead >= nearest) return;
        nearest = ahead;
        goal = std::clamp(fraction, 0.0f, 1.0f);
    };
    const float s0 = follower_->distance();
    for (const Ref<GameObject>& o : droplets_)
        if (o && !o->destroyed()) consider(o->position(), LambdaAt(o->position(), s0 + glm::dot(o->position() - at, forward)));
    for (std::size_t i = 0; i < gates_.size(); ++i) {
        GateDuo* duo = gates_[i].get();
        if (!duo || duo->crossed() || !duo->leftGate || !duo->rightGate) continue;
        const Gate& pick = PicksLeft(i, pc) ? *duo->leftGate : *duo->rightGate;
        // Aim well inside the chosen gate, clear of the post between the two.
        const Vec3 p = pick.gameObject().position();
        const float fraction = LambdaAt(p, s0 + glm::dot(p - at, forward));
        consider(duo->gameObject().position(), fraction < 0.5f ? std::min(fraction, 0.2f) : std::max(fraction, 0.8f));
    }
    return goal;
}

bool RunBot::PicksLeft(std::size_t i, const PlayerController& pc) const {
    const GateDuo& duo = *gates_[i];
    if (randomGates) return gateSide_[i];
    const auto w = static_cast<std::int64_t>(std::floor(pc.water));
    auto result = [w](const Gate& g) { return g.IsMultiplication ? w * g.Value : w + g.Value; };
    return result(*duo.leftGate) >= result(*duo.rightGate);
}

bool RunBot::ClearWay(float from, float to) const {
    for (float f = 0; f <= 1; f += 0.125f)
        if (Clearance(from + (to - from) * f) < 0.02f) return false;
    return true;
}

float RunBot::ChooseGoal(const PlayerController& pc, float avoid, float foeAt) {
    float gateAt = 0;
    const float gate = GateGoal(pc, gateAt);
    // A droplet or gate is only worth steering for through lanes clear of enemies.
    if (gate >= 0 && !ClearWay(pc.Lambda, gate)) return avoid;
    if (avoid < 0) return gate;
    // Out of the enemy's way first, unless the gate ahead of it lies on the same side.
    // A lane change takes a quarter of a second: a gate well before the enemy comes first.
    if (gate >= 0 && (gateAt + 3 < foeAt || (gateAt < foeAt && (gate < 0.5f) == (avoid < 0.5f)))) return gate;
    return avoid;
}

// ---- the finger ----

void RunBot::Press(const PlayerController& pc, bool chargeSide) {
    const Input& input = rt_.Service<Input>();
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    const bool right = pc.isLeftHanded() == chargeSide;  // steering is on the right for right-handers
    anchor_ = {right ? w * 0.75f : w * 0.25f, h * 0.62f};
    ScriptedInput(rt_.Service<Input>()).PointerDown(anchor_);
    holding_ = true;
    holdingCharge_ = chargeSide;
    ++presses_;
}

void RunBot::Release() {
    if (holding_) ScriptedInput(rt_.Service<Input>()).PointerUp(anchor_);
    holding_ = false;
    holdingCharge_ = false;
}

void RunBot::BeforeFrame() {
    PlayerController* pc = nullptr;
    if (rt_.hasScene())
        if (auto* gc = rt_.scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME))
            pc = gc->Player();
    const bool running = pc && pc->gameState == GameState::Active && pc->targetLeft && pc->targetRight && pc->follower;
    if (!running || paused) {
        goal_ = -1;
        mode_ = Mode::Steer;
        Release();
        return;
    }
    // Each level comes with a new character: a new level to survey.
    if (surveyedFor_.get() != pc) Survey(rt_.scene(), *pc);
    if (!spline_) return;

    if (mode_ == Mode::Charge) {
        const bool gone = !prey_ || prey_->IsDead();
        if ((pc->charging() && pc->WaterSpentOnAttack() >= need_) || (pc->charging() && pc->water <= 1) ||
            (gone && !pc->charging()) || !holding_) {
            if (pc->charging()) {
                ++casts_;
                shotAt_ = prey_;
                if (EnemyBody* e = prey_.get())
                    shotLands_ = rt_.time().time + 0.4 + std::max(NearestDistance(e->gameObject().position()) - follower_->distance(), 0.0f) / kMissileSpeed;
            }
            Release();
            mode_ = Mode::Steer;
        }
        return;
    }

    // Where the enemies about to be passed will be: nothing below steers into them.
    float foeAt = 0;
    const float avoid = AvoidGoal(*pc, foeAt);
    float aim = -1;
    const bool shoot = shoots && avoid < 0 && PlanShot(*pc, aim);
    if (shoot) {
        if (holding_) {
            Release();  // the next frame presses afresh on the other side
            return;
        }
        Press(*pc, true);
        mode_ = Mode::Charge;
        goal_ = -1;
        return;
    }
    goal_ = aim >= 0 && ClearWay(pc->Lambda, aim) ? aim : ChooseGoal(*pc, avoid, foeAt);
    if (goal_ < 0) {
        Release();
        return;
    }
    const float error = goal_ - pc->Lambda;
    if (holding_ && holdingCharge_) Release();
    if (!holding_) {
        if (std::fabs(error) < 0.02f) return;
        Press(*pc, false);
        return;
    }
    // Rate steering: an offset proportional to the error closes it in about a
    // tenth of a second, capped where the rate saturates.
    const float rate = std::max(pc->lambdaMaxChangeSpeed, 0.01f);
    const float dx = std::clamp(error * PlayerController::MOVE_MAX_SWIPE_LENGTH / (rate * 0.1f), -110.0f, 110.0f);
    ScriptedInput(rt_.Service<Input>()).PointerMove(anchor_ + Vec2(dx, 0));
}

}  // namespace rw::app
