/*
 * Plays levels one after another as a state machine that advances at most one step per frame.
 * BeforeFrame first lets go of a pending tap, then waits out any pause, then acts on the current
 * step: load, menu, run, watering, end. On the run the bot drives the finger; in watering Water
 * holds the beam, and elsewhere Tap presses a button or the screen. Since all of them share one
 * pointer, each step must release it before the next presses. Progress is read from the game
 * controller's state, so a step that isn't ready returns true and is tried again next frame.
 */
#include "app/autoplay.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "enemies/enemy_body.h"
#include "farm/flower.h"
#include "game/game_controller.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "platform/memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"
#include "player/player_controller.h"

namespace rw::app {

namespace {

// The result panel bounces in over a second before its button is worth a tap.
constexpr double kPanelSeconds = 1.2;

// The enemy a lost run ended on: the live one nearest the character.
std::string NearestEnemy(const PlayerController& pc) {
    const EnemyBody* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const EnemyBody* e : pc.scene().FindObjectsOfType<EnemyBody>()) {
        const float d = glm::distance(e->gameObject().position(), pc.gameObject().position());
        if (!e->IsDead() && d < best) best = d, nearest = e;
    }
    // Empty when no enemy is left alive, and ResultLine then leaves the "lostTo" key out.
    return nearest ? std::string(nearest->KindName()) + " " + std::to_string(nearest->Level) : "";
}

}  // namespace

Autoplay::Autoplay(Runtime& runtime, int firstLevel, int lastLevel, bool randomGates, std::uint64_t seed,
                   std::ostream& out)
    : rt_(runtime), bot_(runtime, seed), out_(out), level_(firstLevel), last_(lastLevel) {
    bot_.randomGates = randomGates;
}

std::string Autoplay::ResultLine(const AutoplayResult& r) {
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["won"] = r.won;
    j["water"] = r.water;
    j["gold"] = r.gold;
    // Rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
    j["seconds"] = std::round(r.seconds * 100) / 100;
    j["missiles"] = r.missiles;
    if (!r.lostTo.empty()) j["lostTo"] = r.lostTo;
    return j.dump();
}

// Looked up afresh on every call, because a scene load replaces the controller and a kept pointer
// would dangle.
GameController* Autoplay::Controller() const {
    return rt_.hasScene() ? rt_.scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME) : nullptr;
}

void Autoplay::Tap(Vec2 at) {
    ScriptedInput(rt_.Service<Input>()).PointerDown(at);
    tapping_ = true;
    tapAt_ = at;
}

// Returns true in the frame that releases, so the caller does nothing else in it and press and
// release land in separate frames.
bool Autoplay::TapBusy() {
    if (!tapping_) return false;
    ScriptedInput(rt_.Service<Input>()).PointerUp(tapAt_);
    tapping_ = false;
    return true;
}

bool Autoplay::BeforeFrame() {
    // The claim's tap is let go before it stops: a finger left down takes the next tap.
    if (TapBusy()) return true;
    if (step_ == Step::Done) return false;
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    GameController* gc = Controller();
    switch (step_) {
        case Step::Load: {
            // The level to play comes from the saved progress, as the menu shows it.
            PreferencesStore& prefs = rt_.prefs();
            // Runs twice when the saved level differs: the first pass writes the preferences and
            // asks for the load, and the pass after the wait finds them equal and goes on to the
            // menu. If they already match, the scene at hand is used without another load.
            if (!gc || prefs.GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0) != level_) {
                prefs.SetInt(GameController::CURRENT_LEVEL_PREF_KEY, level_);
                prefs.SetInt(GameController::MAX_AVAILABLE_LEVEL_PREF_KEY, level_);
                rt_.LoadScene(content::MAIN_SCENE);
                wait_ = 1;
                return true;
            }
            result_ = {};
            result_.level = level_;
            resident_.push_back(memory::ResidentKilobytes());
            step_ = Step::Menu;
            [[fallthrough]];
        }
        case Step::Menu: {
            if (!gc || gc->CurrentGameState != GameState::Menu) return true;
            std::string why;
            auto start = WidgetCenter(rt_.scene(), rt_.screen(), "StartButton", why);
            if (!start) return true;
            Tap(*start);
            startedAt_ = rt_.time().time;
            // The bot's count runs on across levels, so the run's casts are a difference: 12
            // before and 19 after give 7.
            castsBefore_ = bot_.missilesCast();
            step_ = Step::Run;
            return true;
        }
        case Step::Run: {
            if (!gc) return true;
            PlayerController* pc = gc->Player();
            if (pc && pc->gameState == GameState::Intro) {
                // The tap that sets the character off.
                Tap({rt_.screen().width * 0.5f, rt_.screen().height * 0.5f});
                return true;
            }
            if (gc->CurrentGameState == GameState::Watering || gc->CurrentGameState == GameState::End) {
                bot_.paused = true;
                bot_.BeforeFrame();  // lets go
                bot_.paused = false;
                result_.missiles = bot_.missilesCast() - castsBefore_;
                // Only a run that goes straight to End was lost on the path; one that reaches
                // Watering leaves lostTo empty.
                if (gc->CurrentGameState == GameState::End && pc) result_.lostTo = NearestEnemy(*pc);
                // Water it brought to the end of the path.
                if (pc) result_.water = static_cast<int>(std::floor(pc->water));
                step_ = gc->CurrentGameState == GameState::Watering ? Step::Watering : Step::End;
                endedAt_ = rt_.time().time;
                return true;
            }
            bot_.BeforeFrame();
            return true;
        }
        case Step::Watering: {
            if (!gc) return true;
            if (gc->CurrentGameState == GameState::End) {
                // The finger must be up before the End step presses the claim button with it.
                if (beamHeld_) ScriptedInput(rt_.Service<Input>()).PointerUp(beamAt_);
                beamHeld_ = false;
                step_ = Step::End;
                endedAt_ = rt_.time().time;
                return true;
            }
            Water(*gc);
            return true;
        }
        case Step::End: {
            if (!gc || rt_.time().time - endedAt_ < kPanelSeconds) return true;
            std::string why;
            auto claim = WidgetCenter(rt_.scene(), rt_.screen(), "ClaimButton", why);
            if (!claim) return true;
            // The result is read before the tap, while the ribbon and the gold of this level are
            // still in the scene that the claim replaces.
            Finish(*gc);
            Tap(*claim);
            wait_ = 1;  // the scene loads again
            // With level 4 of a range ending at 5, level_ becomes 5 and loads; after that one it
            // becomes 6 and the step is Done. The claim's release takes the next frame, so
            // BeforeFrame returns false only on the call after it.
            step_ = ++level_ > last_ ? Step::Done : Step::Load;
            return true;
        }
        case Step::Done:
            break;
    }
    return step_ != Step::Done;
}

// Holds the beam on the middle flower once the camera shows it where a finger can
// reach it; the beam spends nothing while it points at nothing.
void Autoplay::Water(GameController& gc) {
    Flower* middle = gc.flowers[2][2].get();
    Camera* cam = Camera::Main(rt_.scene());
    PhysicsWorld& physics = rt_.scene().System<PhysicsWorld>();
    GameObject* farm = rt_.scene().Find("Farm");
    if (!middle || !cam || !farm) return;
    const Screen& screen = rt_.screen();
    const Vec3 p = cam->WorldToScreenPoint(middle->gameObject().position(), screen.width, screen.height);
    const Vec2 at{p.x, p.y};
    // A point behind the camera can also project inside the screen, hence the test on depth.
    const bool onScreen = p.z > 0 && at.x > 0 && at.y > 0 && at.x < screen.width && at.y < screen.height;
    // Once the finger has found the flower the camera keeps it there.
    bool onFarm = beamHeld_ && onScreen;
    if (onScreen && !onFarm)
        if (auto hit = physics.Raycast(cam->ScreenPointToRay(at, screen.width, screen.height)))
            onFarm = &hit->collider->gameObject() == farm || hit->collider->gameObject().IsDescendantOf(*farm);
    ScriptedInput in(rt_.Service<Input>());
    // The flower is out of reach, so the finger lifts; a later frame presses anew once the ray
    // meets the farm again.
    if (!onFarm) {
        if (beamHeld_) in.PointerUp(beamAt_);
        beamHeld_ = false;
        return;
    }
    // One press starts the beam, and moves then follow the flower's place on screen as the camera
    // shifts.
    if (!beamHeld_) in.PointerDown(at);
    else in.PointerMove(at);
    beamHeld_ = true;
    beamAt_ = at;
}

void Autoplay::Finish(GameController& gc) {
    result_.won = gc.winRibbon && gc.winRibbon->activeSelf();
    result_.gold = gc.TotalGold();
    result_.seconds = rt_.time().time - startedAt_;
    ++played_;
    if (result_.won) ++won_;
    // The flush puts each level's line out as soon as it is finished, not at the end of the whole
    // range.
    out_ << ResultLine(result_) << std::endl;
}

}  // namespace rw::app
