/*
 * Answers scripted queries about the enemies in the current scene. Registration only stores
 * callbacks; each one looks the scene up when it is called, so the answers follow scene changes.
 * Without a scene the two counts are null, while the list is an empty array.
 */
#include "content/enemy_probes.h"

#include <algorithm>

#include "enemies/enemy.h"
#include "content/run_probes.h"
#include "enemies/enemy_body.h"
#include "platform/probes.h"
#include "platform/runtime.h"

namespace rw::content {

using nlohmann::json;

namespace {

// Counts bodies, not Enemy records; a body that has been removed simply no longer appears.
int AliveCount(const Scene& s) {
    int n = 0;
    for (const EnemyBody* b : s.FindObjectsOfType<EnemyBody>())
        if (!b->IsDead()) ++n;
    return n;
}

}  // namespace

void RegisterEnemyProbes(Runtime& rt) {
    Probes& p = rt.Service<Probes>();
    // The callbacks keep this raw pointer, so the runtime must outlive their last call.
    Runtime* r = &rt;
    // Bodies still standing (a stopped orc among them).
    p.Add("enemies.alive", [r](const std::string&) -> json {
        return r->hasScene() ? json(AliveCount(r->scene())) : json(nullptr);
    });
    // The level's enemies that are no longer alive: every record on the level whose
    // body is defeated or already gone after its ascent.
    p.Add("enemies.dead", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        const Scene& s = r->scene();
        const int records = static_cast<int>(s.FindObjectsOfType<Enemy>().size());
        // With 5 records and 3 standing bodies the answer is 2. The floor of 0 covers a scene with
        // more standing bodies than records.
        return std::max(records - AliveCount(s), 0);
    });
    p.Add("enemies.list", [r](const std::string&) -> json {
        json list = json::array();
        if (!r->hasScene()) return list;
        for (const EnemyBody* b : r->scene().FindObjectsOfType<EnemyBody>()) {
            const Vec3 at = b->gameObject().position();
            // Built once per body, since both the animator state and the scale come from it.
            const json rig = RigJson(b->AnimatorComponent(), b->gameObject());
            list.push_back({{"kind", b->KindName()},
                            {"level", b->Level},
                            {"position", {ProbeFloat(at.x), ProbeFloat(at.y), ProbeFloat(at.z)}},
                            {"state", b->StateName()},
                            {"animator", rig["state"]},
                            {"scale", rig["scale"]}});
        }
        return list;
    });
}

}  // namespace rw::content
