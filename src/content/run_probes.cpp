#include "content/run_probes.h"

#include <cmath>

#include "game/game_controller.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/camera.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "player/game_object_pool.h"
#include "player/player_controller.h"

namespace rw::content {

using nlohmann::json;

namespace {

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

}  // namespace

void RegisterRunProbes(Runtime& rt) {
    Probes& p = rt.Service<Probes>();
    Runtime* r = &rt;
    p.Add(
        "player.water",
        [r](const std::string&) -> json {
            PlayerController* pc = Player(*r);
            return pc ? ProbeFloat(pc->water) : json(nullptr);
        },
        [r](const std::string& name, const json& v) -> std::string {
            if (!IsFloat(v)) return "\"" + name + "\" takes a number";
            PlayerController* pc = Player(*r);
            if (!pc) return "there is no character to give water to";
            pc->water = v.get<float>();
            return "";
        });
    p.Add("player.lambda", [r](const std::string&) -> json {
        PlayerController* pc = Player(*r);
        return pc ? ProbeFloat(pc->Lambda) : json(nullptr);
    });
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
    p.Add("pool.missiles", [r](const std::string&) -> json {
        GameObjectPool* pool = Pool(*r);
        return pool ? json{{"stock", pool->missileCount()}, {"taken", pool->missilesTaken()}} : json(nullptr);
    });
    p.Add("pool.effects", [r](const std::string&) -> json {
        GameObjectPool* pool = Pool(*r);
        return pool ? json{{"stock", pool->effectCount()}, {"taken", pool->effectsTaken()}} : json(nullptr);
    });
    p.Add("camera.position", [r](const std::string&) -> json {
        Camera* cam = r->hasScene() ? Camera::Main(r->scene()) : nullptr;
        return cam ? Vector(cam->gameObject().position()) : json(nullptr);
    });
    p.Add("gates.crossed", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        int n = 0;
        for (GateDuo* duo : r->scene().FindObjectsOfType<GateDuo>()) n += duo->crossed();
        return n;
    });
    p.Add("droplets.left", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        int n = 0;
        for (GameObject* o : r->scene().FindAllWithTag(WaterDroplet::WATER_DROPLET_TAG)) n += !o->destroyed();
        return n;
    });
}

}  // namespace rw::content
