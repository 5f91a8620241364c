/*
 * Registers the probes that show a run in progress: the character, missiles, pools, camera, sun,
 * gates and droplets. Each reader walks from the runtime to the live scene when it is asked and
 * turns what it finds into JSON, with vectors as arrays of three numbers. Readers of a single
 * thing answer null when it is absent, while the two list readers answer an empty array without a
 * scene. Water is the one value that can also be set. RigJson is shared with code outside, so that
 * rigs look the same wherever they are shown.
 */
#include "content/run_probes.h"

#include <cmath>

#include "game/game_controller.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/animator/animator.h"
#include "platform/camera.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "player/game_object_pool.h"
#include "player/player_controller.h"
#include "player/water_missle.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "platform/render/scene_lighting.h"

namespace rw::content {

using nlohmann::json;

namespace {

// Reaches the character through the game controller, so it is null without a scene, without a
// controller, or while the controller has no player.
PlayerController* Player(Runtime& rt) {
    if (!rt.hasScene()) return nullptr;
    GameObject* o = rt.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME);
    GameController* gc = o ? o->GetComponent<GameController>() : nullptr;
    return gc ? gc->Player() : nullptr;
}

GameObjectPool* Pool(Runtime& rt) {
    if (!rt.hasScene()) return nullptr;
    GameObject* o = rt.scene().Find(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME);
    return o ? o->GetComponent<GameObjectPool>() : nullptr;
}

json Vector(Vec3 v) { return json::array({ProbeFloat(v.x), ProbeFloat(v.y), ProbeFloat(v.z)}); }

// Held at the wand tip, flying (its body dynamic), or in its impact (the drop hidden
// while the burst plays).
const char* MissileState(const WaterMissle& m) {
    // The order of the tests decides the answer. A moving body counts as flying whatever its drop
    // shows, and the hidden drop is looked at just for a body that is missing or kinematic. "held"
    // is what remains, so a missile with no drop that is not flying reads as held too.
    if (m.rigidBody && !m.rigidBody->isKinematic()) return "flying";
    if (m.drop && !m.drop->activeSelf()) return "impact";
    return "held";
}

}  // namespace

// The animator may be null, the rig may not. Pairs that start with a string become a JSON object,
// so a rig without an animator at normal size gives {"state": null, "scale": [1, 1, 1]}.
json RigJson(const Animator* animator, const GameObject& rig) {
    return {{"state", animator ? json(animator->currentState()) : json(nullptr)}, {"scale", Vector(rig.localScale())}};
}

void RegisterRunProbes(Runtime& rt) {
    Probes& p = rt.Service<Probes>();
    // Captured by the probes below, so the runtime must outlive them.
    Runtime* r = &rt;
    p.Add(
        "player.water",
        [r](const std::string&) -> json {
            PlayerController* pc = Player(*r);
            return pc ? ProbeFloat(pc->water) : json(nullptr);
        },
        [r](const std::string& name, const json& v) -> std::string {
            // The value is checked before the character is looked for, so a wrong type is reported
            // as such even when there is no scene.
            if (!IsFloat(v)) return "\"" + name + "\" takes a number";
            PlayerController* pc = Player(*r);
            if (!pc) return "there is no character to give water to";
            // Written straight into the field with no clamping here, so a script can set amounts
            // that play would not reach, negative ones included.
            pc->water = v.get<float>();
            return "";
        });
    p.Add("player.lambda", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? ProbeFloat(pc->Lambda) : json(nullptr);
    });
    // The character's own copy of the state, which is a separate field from the controller's
    // CurrentGameState; reading both shows whether they agree.
    p.Add("player.state", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? json(GameStateName(pc->gameState)) : json(nullptr);
    });
    p.Add("player.position", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? Vector(pc->gameObject().position()) : json(nullptr);
    });
    p.Add("player.missiles", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? json(pc->MisslesTaken()) : json(nullptr);
    });
    p.Add("player.animator", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? RigJson(pc->AnimatorComponent(), pc->gameObject()) : json(nullptr);
    });
    // Every missile out of the pool: charging, flying or bursting.
    p.Add("missiles.list", [r](const std::string&) -> json {
        json list = json::array();
        // An empty list and not null, so a script can loop over the answer without a special case.
        if (!r->hasScene()) return list;
        for (const WaterMissle* m : r->scene().FindObjectsOfType<WaterMissle>()) {
            const GameObject& o = m->gameObject();
            // A missile without a body still gets its entry, with a null velocity, so the keys are
            // the same for each missile.
            list.push_back({{"level", m->Level},
                            {"state", MissileState(*m)},
                            {"position", Vector(o.position())},
                            {"scale", Vector(o.localScale())},
                            {"velocity", m->rigidBody ? Vector(m->rigidBody->velocity()) : json(nullptr)}});
        }
        return list;
    });
    p.Add("pool.missiles", [r](const std::string&) -> json {
        GameObjectPool* pool = Pool(*r);
        // Both numbers come from one reading of the pool, so they belong to the same moment.
        return pool ? json{{"stock", pool->missileCount()}, {"taken", pool->missilesTaken()}} : json(nullptr);
    });
    p.Add("pool.effects", [r](const std::string&) -> json {
        GameObjectPool* pool = Pool(*r);
        return pool ? json{{"stock", pool->effectCount()}, {"taken", pool->effectsTaken()}} : json(nullptr);
    });
    p.Add("camera.position", [r](const std::string&) -> json {
        // The scene is tested first because the camera is looked up in it; no scene and no main
        // camera both end as null.
        Camera* cam = r->hasScene() ? Camera::Main(r->scene()) : nullptr;
        return cam ? Vector(cam->gameObject().position()) : json(nullptr);
    });
    p.Add("camera.rotation", [r](const std::string&) -> json {
        Camera* cam = r->hasScene() ? Camera::Main(r->scene()) : nullptr;
        return cam ? Vector(cam->gameObject().eulerAngles()) : json(nullptr);
    });
    p.Add("sun.angles", [r](const std::string&) -> json {
        // The sun comes from the scene's lighting system and may be null there, which is why it is
        // tested again below.
        Light* sun = r->hasScene() ? r->scene().System<SceneLighting>().Sun() : nullptr;
        return sun ? Vector(sun->gameObject().eulerAngles()) : json(nullptr);
    });
    p.Add("gates.crossed", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        int n = 0;
        // Adds up the pairs whose crossing has counted: with three pairs and two crossed the
        // answer is 2. A scene with none crossed gives 0, while no scene gives null.
        for (GateDuo* duo : r->scene().FindObjectsOfType<GateDuo>()) n += duo->crossed();
        return n;
    });
    // Every gate pair in the order made: whether its crossing has counted, and each
    // gate's value and local scale (the counted one shrinks).
    p.Add("gates.list", [r](const std::string&) -> json {
        json list = json::array();
        if (!r->hasScene()) return list;
        // A missing gate becomes null instead of being dropped, so "left" and "right" are present
        // in each entry.
        auto gate = [](const Ref<Gate>& g) -> json {
            if (!g) return nullptr;
            return {{"value", g->Value}, {"multiplies", g->IsMultiplication}, {"scale", Vector(g->gameObject().localScale())}};
        };
        for (GateDuo* duo : r->scene().FindObjectsOfType<GateDuo>())
            list.push_back({{"crossed", duo->crossed()}, {"left", gate(duo->leftGate)}, {"right", gate(duo->rightGate)}});
        return list;
    });
    p.Add("droplets.left", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        int n = 0;
        // An object already marked as destroyed can still turn up under the tag, so it adds 0: ten
        // found with three destroyed gives 7.
        for (GameObject* o : r->scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG)) n += !o->destroyed();
        return n;
    });
}

}  // namespace rw::content
