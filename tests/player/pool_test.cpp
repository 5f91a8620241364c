// The pool on a small scene: stock, reuse, growth, and missiles that return
// themselves after a hit; with the game's own missile and effect templates.
#include <gtest/gtest.h>

#include "content/run_templates.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/tween/tweens.h"
#include "player/game_object_pool.h"
#include "player/water_missle.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

struct PoolScene {
    test::TestRuntime t;
    GameObjectPool* pool = nullptr;

    PoolScene(int missiles, int effects) : t({}, {}) {
        GameObject& o = t.scene().CreateObject(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME);
        pool = &o.AddComponent<GameObjectPool>();
        pool->waterMissle_Prefab = content::MakeWaterMissleTemplate();
        pool->waterMisslePool_Size = missiles;
        pool->waterCollectedPS_Prefab = content::MakeWaterCollectedTemplate();
        pool->waterCollectedPSPool_Size = effects;
        t.Frames(1);
    }
};

TEST(Pool, StockIsMadeParkedAndHandedOutInOrder) {
    PoolScene p(3, 2);
    EXPECT_EQ(p.pool->missileCount(), 3u);
    EXPECT_EQ(p.pool->effectCount(), 2u);
    EXPECT_EQ(p.pool->missilesTaken(), 0u);
    WaterMissle* a = p.pool->GetWaterMissleFromPool();
    WaterMissle* b = p.pool->GetWaterMissleFromPool();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_TRUE(a->rigidBody->isKinematic());
    EXPECT_FALSE(a->collider->enabled());
    EXPECT_EQ(a->gameObject().position(), Vec3(-100));
    EXPECT_EQ(a->gameObject().tag(), "Missle");
    // A returned one is the first found again; nothing is made while stock lasts.
    a->gameObject().SetActive(false);
    EXPECT_EQ(p.pool->GetWaterMissleFromPool(), a);
    EXPECT_EQ(p.pool->missileCount(), 3u);
}

TEST(Pool, EmptyPoolsGrowByOnePerRequestWhenAllAreTaken) {
    PoolScene p(0, 0);
    EXPECT_EQ(p.pool->missileCount(), 0u);
    WaterMissle* first = p.pool->GetWaterMissleFromPool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p.pool->missileCount(), 1u);
    EXPECT_TRUE(first->rigidBody->isKinematic());
    EXPECT_FALSE(first->collider->enabled());
    first->gameObject().SetActive(false);
    // One free: the free one first, then a new one, in the same frame.
    EXPECT_EQ(p.pool->GetWaterMissleFromPool(), first);
    WaterMissle* second = p.pool->GetWaterMissleFromPool();
    EXPECT_NE(second, first);
    EXPECT_EQ(p.pool->missileCount(), 2u);
    EXPECT_EQ(p.pool->missilesTaken(), 2u);

    // Every effect, made before the first frame or on demand, has the pool's scale.
    ParticleSystem* e1 = p.pool->GetWaterCollectedPSFromPool();
    ParticleSystem* e2 = p.pool->GetWaterCollectedPSFromPool();
    ASSERT_TRUE(e1 && e2);
    EXPECT_NE(e1, e2);
    EXPECT_EQ(e1->gameObject().localScale(), Vec3(3));
    EXPECT_EQ(e2->gameObject().localScale(), Vec3(3));
    PoolScene stocked(0, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(stocked.pool->GetWaterCollectedPSFromPool()->gameObject().localScale(), Vec3(3));
}

TEST(Pool, EffectsReturnThemselvesAfterTheirPlayingTime) {
    PoolScene p(0, 1);
    ParticleSystem* e = p.pool->GetWaterCollectedPSFromPool();
    e->Play();
    p.t.Frames(1);
    EXPECT_GT(e->particleCount(), 0);
    p.t.Frames(58);  // 59 frames: just short of a second
    EXPECT_TRUE(e->gameObject().activeSelf());
    p.t.Frames(2);
    EXPECT_FALSE(e->gameObject().activeSelf());
    EXPECT_EQ(p.pool->effectsTaken(), 0u);
    // Taken again, it plays its full second again.
    EXPECT_EQ(p.pool->GetWaterCollectedPSFromPool(), e);
    p.t.Frames(30);
    EXPECT_TRUE(e->gameObject().activeSelf());
}

TEST(Pool, AMissileThatHitsIsFreeTwoSecondsLaterAndBurstsOnce) {
    PoolScene p(1, 0);
    GameObject& wall = p.t.scene().CreateObject("Wall");
    wall.SetPosition({0, 0, 5});
    wall.AddComponent<BoxCollider>().SetSize({4, 4, 0.5f});
    GameObject& floor = p.t.scene().CreateObject("Floor");
    floor.SetPosition({0, -0.6f, 5});
    floor.AddComponent<BoxCollider>().SetSize({4, 0.2f, 4});  // touched in the same step as the wall

    WaterMissle* m = p.pool->GetWaterMissleFromPool();
    m->gameObject().SetPosition({0, -0.15f, 0});
    m->gameObject().SetLocalScale(Vec3(1));
    m->rigidBody->SetKinematic(false);
    m->rigidBody->SetVelocity({0, 0, 15});
    m->collider->SetEnabled(true);
    m->MissleEffect->Play();
    for (int i = 0; i < 60 && m->collider->enabled(); ++i) p.t.Frames(1);
    ASSERT_FALSE(m->collider->enabled());
    EXPECT_TRUE(m->rigidBody->isKinematic());
    EXPECT_TRUE(m->CollisionEffect->isPlaying());
    EXPECT_FALSE(m->MissleEffect->isEmitting());
    EXPECT_FALSE(m->drop->activeSelf());
    const Vec3 where = m->gameObject().position();
    EXPECT_LT(where.z, 5);
    // A request before it is free makes another.
    EXPECT_NE(p.pool->GetWaterMissleFromPool(), m);
    p.t.Frames(118);
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_EQ(m->gameObject().position(), where);
    p.t.Frames(3);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(p.pool->missileCount(), 2u);
    // Back in stock it is the first handed out, whole again, its level left as it was.
    m->Level = 7;
    EXPECT_EQ(p.pool->GetWaterMissleFromPool(), m);
    EXPECT_TRUE(m->drop->activeSelf());
    EXPECT_EQ(m->Level, 7);
}

}  // namespace
}  // namespace rw
