/*
 * Clones two prefabs and lends the clones out, with an object's active state as the record of
 * whether it is free. OnFirstRun makes the opening stock and switches it off. The two get methods
 * scan for the first inactive entry, switch it on and return it, and turn to the Make methods when
 * the scan finds none.
 */
#include "player/game_object_pool.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/scene.h"
#include "player/water_missle.h"

namespace rw {

void GameObjectPool::OnFirstRun() {
    farStoragePosition = Vec3(-100, -100, -100);
    for (int i = 0; i < waterCollectedPSPool_Size; ++i)
        if (ParticleSystem* ps = MakeEffect()) ps->gameObject().SetActive(false);
    for (int i = 0; i < waterMisslePool_Size; ++i)
        if (WaterMissle* m = MakeMissle()) m->gameObject().SetActive(false);
}

ParticleSystem* GameObjectPool::MakeEffect() {
    if (!waterCollectedPS_Prefab) return nullptr;
    GameObject& o = waterCollectedPS_Prefab->Instantiate(scene(), farStoragePosition, kIdentity);
    ParticleSystem* ps = o.GetComponent<ParticleSystem>();
    if (!ps) return nullptr;
    o.SetLocalScale(Vec3(WATER_PS_SCALE));
    waterCollectedPS.push_back(ps);
    return ps;
}

WaterMissle* GameObjectPool::MakeMissle() {
    if (!waterMissle_Prefab) return nullptr;
    GameObject& o = waterMissle_Prefab->Instantiate(scene(), farStoragePosition, kIdentity);
    WaterMissle* m = o.GetComponent<WaterMissle>();
    if (!m) return nullptr;
    // A parked or charging missile must neither fall nor touch anything. CastSpell reverses both
    // settings at the throw, and the missile's OnContact sets them again, so a reused one matches
    // a new one.
    if (m->rigidBody) m->rigidBody->SetKinematic(true);
    if (m->collider) m->collider->SetEnabled(false);
    waterMissles.push_back(m);
    return m;
}

WaterMissle* GameObjectPool::GetWaterMissleFromPool() {
    // Empty references are skipped but stay in the vector, so missileCount() still counts them.
    for (auto& m : waterMissles)
        if (m && !m->gameObject().activeInHierarchy()) {
            m->gameObject().SetActive(true);
            return m.get();
        }
    return MakeMissle();
}

ParticleSystem* GameObjectPool::GetWaterCollectedPSFromPool() {
    for (auto& ps : waterCollectedPS)
        if (ps && !ps->gameObject().activeInHierarchy()) {
            ps->gameObject().SetActive(true);
            return ps.get();
        }
    return MakeEffect();
}

std::size_t GameObjectPool::missilesTaken() const {
    std::size_t n = 0;
    for (auto& m : waterMissles) n += m && m->gameObject().activeInHierarchy();
    return n;
}

std::size_t GameObjectPool::effectsTaken() const {
    std::size_t n = 0;
    for (auto& ps : waterCollectedPS) n += ps && ps->gameObject().activeInHierarchy();
    return n;
}

}  // namespace rw
