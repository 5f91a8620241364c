// Two compounds meeting: our algorithm against Bullet's own, the same world stepped
// twice, every pose, velocity and contact compared bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/compound_pair.h"

namespace rw::physics_detail {
namespace {

// A heap of bodies in a box: most hold one shape set off from their centre (as ours
// do), two hold two; they are thrown at each other, so they meet, rest, part and meet
// again. Halfway one body gains a second shape while it lies among the others, and
// later loses it.
struct Heap {
    // Members are built from the top down and destroyed from the bottom up, so the dispatcher,
    // broadphase and solver exist before the world that takes their addresses, and pairs outlives
    // the dispatcher that may point to it.
    btDefaultCollisionConfiguration config;
    CompoundPairs pairs;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(6, 1, 6)}, wallShape{btVector3(1, 4, 6)};
    btSphereShape ball{0.4f};
    btCapsuleShape capsule{0.3f, 0.8f};
    btBoxShape block{btVector3(0.3f, 0.3f, 0.3f)};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit Heap(bool ours) {
        // Replaces a single entry of the dispatch table, compound against compound. A compound
        // against the floor or a wall still goes through Bullet's algorithm in both heaps.
        if (ours) dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &pairs);
        // With these half extents the floor's top lies at y = 0 (-1 + 1), and the walls' inner
        // faces at x = -4 and x = 4.
        Static(floorShape, {0, -1, 0});
        Static(wallShape, {-5, 3, 0});
        Static(wallShape, {5, 3, 0});
        for (int i = 0; i < 14; ++i) {
            auto shape = std::make_unique<btCompoundShape>();
            btCollisionShape& child = i % 3 == 0 ? static_cast<btCollisionShape&>(ball)
                                      : i % 3 == 1 ? static_cast<btCollisionShape&>(capsule)
                                                   : static_cast<btCollisionShape&>(block);
            shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0.1f * (i % 2))), &child);
            // Bodies 12 and 13 get a block as second child, turned by about 45 degrees round z, so
            // some pairs have more than one child on a side from the start.
            if (i >= 12) shape->addChildShape(btTransform(btQuaternion(0, 0, 0.38f, 0.92f), btVector3(0.4f, 0, 0)), &block);
            const btScalar mass = 1 + 0.5f * static_cast<btScalar>(i % 4);
            btVector3 inertia;
            shape->calculateLocalInertia(mass, inertia);
            auto body = std::make_unique<btRigidBody>(mass, nullptr, shape.get(), inertia);
            // Set before addRigidBody, which computes the broadphase box from this transform.
            // There is no motion state, so poses are written and read on the body itself. The x
            // places run from -3.5 for body 0 to 3.65 for body 13 (-3.5 + 0.55 * 13).
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                btVector3(-3.5f + 0.55f * static_cast<btScalar>(i), 1 + (i % 3), 0.3f * (i % 5))));
            body->setLinearVelocity(btVector3(i % 2 ? -4.0f : 4.0f, 0, 0.5f * static_cast<btScalar>(i % 3) - 0.5f));
            // A sleeping body is not woken by setLinearVelocity, so the later throws in Step count
            // on bodies that stay awake.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            compounds.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
    }
    ~Heap() {
        // The vectors of bodies and statics are destroyed before the world, whose own destructor
        // visits each object still in it. Without these removals it would read freed objects.
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    void Static(btCollisionShape& shape, btVector3 at) {
        // A plain btCollisionObject is static unless told otherwise, and BodyContacts relies on
        // that flag to leave out floor and walls.
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get());
        statics.push_back(std::move(o));
    }
    void Step(int step) {
        btCompoundShape& changing = *compounds[4];
        // Body 4 starts with one child, a capsule (4 % 3 == 1), so the ball becomes child 1 and is
        // the one removed at step 300. Pairs already touching must cope with a child list that
        // grows and shrinks under them. Mass and inertia stay as first computed.
        if (step == 150) changing.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.2f, 0.5f)), &ball);
        if (step == 300) changing.removeChildShapeByIndex(1);
        if (step % 90 == 0)  // thrown at each other again
            for (std::size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->setLinearVelocity(btVector3(i % 2 ? -3.0f : 3.0f, 2, 0));
        // With 0 as the substep limit Bullet advances exactly one step of the given length, so
        // each call is one simulation step, with no interpolation or left-over time.
        world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
    }
    // Contacts between two bodies this step.
    int BodyContacts() {
        int n = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // A manifold can exist with no contacts in it, so the points are summed, not the
            // manifolds.
            if (!m->getBody0()->isStaticObject() && !m->getBody1()->isStaticObject()) n += m->getNumContacts();
        }
        return n;
    }
};

// Stricter than comparing floats with ==: +0 and -0 differ here, while a NaN equals another of the
// same bits.
bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
// Only x, y and z are compared; the fourth float of a btVector3 is not part of its value.
bool SameBits(const btVector3& a, const btVector3& b) { return SameBits(&a, &b, 3 * sizeof(btScalar)); }
bool SameBits(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        if (!SameBits(a.getBasis()[r], b.getBasis()[r])) return false;
    return SameBits(a.getOrigin(), b.getOrigin());
}

TEST(CompoundPairs, MeetAsBulletsOwnAlgorithmDoesToTheBit) {
    auto bullet = std::make_unique<Heap>(false), ours = std::make_unique<Heap>(true);
    int bodyContacts = 0;
    for (int step = 0; step < 420; ++step) {
        bullet->Step(step);
        ours->Step(step);
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < bullet->bodies.size(); ++i) {
            const btRigidBody &a = *bullet->bodies[i], &b = *ours->bodies[i];
            ASSERT_TRUE(SameBits(a.getWorldTransform(), b.getWorldTransform())) << "body " << i;
            ASSERT_TRUE(SameBits(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i;
            ASSERT_TRUE(SameBits(a.getAngularVelocity(), b.getAngularVelocity())) << "body " << i;
        }
        // Checked before the loop, which indexes both lists by the same m. The order of the
        // manifolds must agree too.
        ASSERT_EQ(bullet->dispatcher.getNumManifolds(), ours->dispatcher.getNumManifolds());
        for (int m = 0; m < bullet->dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* x = bullet->dispatcher.getManifoldByIndexInternal(m);
            const btPersistentManifold* y = ours->dispatcher.getManifoldByIndexInternal(m);
            // Pointers differ between the heaps, so bodies are matched by their place in the
            // world's object list. Both heaps add objects in the same order: statics take 0 to 2,
            // body i takes 3 + i.
            ASSERT_EQ(x->getBody0()->getWorldArrayIndex(), y->getBody0()->getWorldArrayIndex());
            ASSERT_EQ(x->getBody1()->getWorldArrayIndex(), y->getBody1()->getWorldArrayIndex());
            ASSERT_EQ(x->getNumContacts(), y->getNumContacts());
            for (int c = 0; c < x->getNumContacts(); ++c) {
                const btManifoldPoint &p = x->getContactPoint(c), &q = y->getContactPoint(c);
                ASSERT_TRUE(SameBits(p.m_positionWorldOnA, q.m_positionWorldOnA));
                ASSERT_TRUE(SameBits(p.m_normalWorldOnB, q.m_normalWorldOnB));
                ASSERT_TRUE(SameBits(&p.m_distance1, &q.m_distance1, sizeof(btScalar)));
                ASSERT_EQ(p.m_index0, q.m_index0);
                ASSERT_EQ(p.m_index1, q.m_index1);
                // The lifetime counts the steps a point has been kept, so a contact made anew
                // where Bullet refreshes the old one fails here even with equal geometry.
                ASSERT_EQ(p.getLifeTime(), q.getLifeTime());
            }
        }
        bodyContacts += ours->BodyContacts();
    }
    // Two heaps whose bodies never touched would agree trivially; this bound keeps the comparison
    // from passing on nothing.
    EXPECT_GT(bodyContacts, 500);  // the bodies did meet, again and again
}

}  // namespace
}  // namespace rw::physics_detail
