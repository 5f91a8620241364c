#include <gtest/gtest.h>

#include "support/checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

constexpr double kStep = 0.02;  // one physics step per frame

// Notes the events its object receives as "contact:Tag" or "trigger:Tag" (the other
// collider's tag).
struct Events : Component {
    std::vector<std::string> lines;
    void OnContact(Collider& other) override { lines.push_back("contact:" + other.tag()); }
    void OnTrigger(Collider& other) override { lines.push_back("trigger:" + other.tag()); }
};

// Drives its body towards a point each physics step, as the game's characters do.
struct Chaser : Component {
    Vec3 target{0};
    Vec3 push{0};  // used instead of the target when not zero
    float gain = 5;
    void PhysicsStep() override {
        auto* rb = gameObject().GetComponent<RigidBody>();
        if (push != Vec3(0)) {
            rb->SetVelocity(push);
            return;
        }
        Vec3 gap = target - gameObject().position();
        gap.y = 0;
        rb->SetVelocity(gap * gain);
    }
};

struct PhysicsTest : ::testing::Test {
    test::TestRuntime t;
    PhysicsWorld* world = nullptr;

    PhysicsTest() { world = &t.scene().System<PhysicsWorld>(); }
    Scene& scene() { return t.scene(); }
    void Steps(int n) { t.Frames(n, kStep); }

    GameObject& Object(const char* name, Vec3 position, const char* tag = "Untagged", GameObject* parent = nullptr) {
        GameObject& o = scene().CreateObject(name, parent);
        if (parent)
            o.SetLocalPosition(position);
        else
            o.SetPosition(position);
        o.SetTag(tag);
        return o;
    }
    // A ball without gravity, as the game's velocity-driven bodies are.
    RigidBody& Ball(GameObject& o, float radius = 0.5f) {
        auto& rb = o.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return rb;
    }
    BoxCollider& Box(GameObject& o, Vec3 size, bool trigger = false) {
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
};

TEST_F(PhysicsTest, VelocityDrivenBodyReachesItsTargetAndFrozenAxesHold) {
    GameObject& o = Object("runner", {0, 1, 0});
    auto& rb = o.AddComponent<RigidBody>();  // gravity on: the frozen height must hold against it
    o.AddComponent<SphereCollider>();
    rb.SetConstraints(Freeze::PositionY | Freeze::Rotation);
    rb.SetAngularVelocity({0, 5, 3});
    o.AddComponent<Chaser>().target = {3, 1, -2};
    Steps(150);
    EXPECT_NEAR(o.position().x, 3, 1e-3);
    EXPECT_NEAR(o.position().z, -2, 1e-3);
    EXPECT_EQ(o.position().y, 1);
    EXPECT_EQ(o.rotation(), kIdentity);
    EXPECT_EQ(rb.angularVelocity(), Vec3(0));
}

TEST_F(PhysicsTest, EachFrozenAxisHoldsAndTheOthersMove) {
    struct Case {
        Freeze frozen;
        Vec3 velocity, angular;
        bool moves, turns;
    };
    const Case cases[] = {
        {Freeze::None, {1, 0, 0}, {0, 2, 0}, true, true},
        {Freeze::PositionX, {1, 0, 0}, {0, 0, 0}, false, false},
        {Freeze::PositionX, {0, 0, 1}, {0, 0, 0}, true, false},
        {Freeze::RotationY, {0, 0, 0}, {0, 2, 0}, false, false},
        {Freeze::RotationY, {0, 0, 0}, {2, 0, 0}, false, true},
        {Freeze::All, {1, 1, 1}, {1, 1, 1}, false, false},
    };
    for (const Case& c : cases) {
        GameObject& o = Object("b", {0, 10, 0});
        RigidBody& rb = Ball(o);
        rb.angularDrag = 0;
        rb.SetConstraints(c.frozen);
        rb.SetVelocity(c.velocity);
        rb.SetAngularVelocity(c.angular);
        Steps(10);
        SCOPED_TRACE(static_cast<int>(c.frozen));
        EXPECT_EQ(o.position() != Vec3(0, 10, 0), c.moves);
        EXPECT_EQ(o.rotation() != kIdentity, c.turns);
        scene().Destroy(o);
        Steps(1);
    }
}

// Gravity switched on or off, for a body or for the world, acts from the next step on,
// also on a body that has already been stepped without it.
TEST_F(PhysicsTest, GravityChangedDuringARunActsFromTheNextStep) {
    struct Case {
        const char* what;
        bool gravityAtFirst;
        Vec3 worldAtFirst;
        void (*change)(RigidBody& rb, PhysicsWorld& world);
        bool falls;
    };
    const Vec3 down(0, -9.81f, 0);
    const Case cases[] = {
        {"the body's switched on", false, down, [](RigidBody& rb, PhysicsWorld&) { rb.SetUseGravity(true); }, true},
        {"the body's switched off", true, down, [](RigidBody& rb, PhysicsWorld&) { rb.SetUseGravity(false); }, false},
        {"the world's switched on", true, Vec3(0),
         [](RigidBody&, PhysicsWorld& w) { w.SetGravity({0, -9.81f, 0}); }, true},
        {"the world's switched off", true, down, [](RigidBody&, PhysicsWorld& w) { w.SetGravity(Vec3(0)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->SetGravity(c.worldAtFirst);
        GameObject& o = Object("b", {0, 10, 0});
        RigidBody& rb = Ball(o);
        rb.SetUseGravity(c.gravityAtFirst);
        rb.SetVelocity({1, 0, 0});
        Steps(5);
        const float before = rb.velocity().y;
        c.change(rb, *world);
        Steps(10);
        if (c.falls)
            EXPECT_NEAR(rb.velocity().y - before, -9.81f * 10 * kStep, 1e-3);
        else
            EXPECT_EQ(rb.velocity().y, before);
        scene().Destroy(o);
        Steps(1);
    }
}

TEST_F(PhysicsTest, ForceModesFollowMassAsTheySay) {
    struct Case {
        ForceMode mode;
        bool torque;
        float mass;
        float now, afterStep;  // along the pushed axis
        bool whileOut = false;  // given while the body is out of the world, which it joins before the step
    };
    // 10 units along x (or about y for torques), one step of 0.02 s.
    const Case cases[] = {
        {ForceMode::Force, false, 2, 0, 0.1f},
        {ForceMode::Acceleration, false, 2, 0, 0.2f},
        {ForceMode::Acceleration, false, 10, 0, 0.2f},
        {ForceMode::Acceleration, false, 2, 0, 0.2f, true},
        {ForceMode::Impulse, false, 2, 5, 5},
        {ForceMode::VelocityChange, false, 10, 10, 10},
        {ForceMode::Acceleration, true, 2, 0, 0.2f},
        {ForceMode::Acceleration, true, 10, 0, 0.2f},
        {ForceMode::VelocityChange, true, 10, 10, 10},
    };
    for (const Case& c : cases) {
        GameObject& o = Object("b", {0, 0, 0});
        RigidBody& rb = Ball(o);
        rb.angularDrag = 0;
        rb.SetMass(c.mass);
        Steps(1);  // in the world
        if (c.whileOut) rb.SetEnabled(false);
        if (c.torque)
            rb.AddTorque({0, 10, 0}, c.mode);
        else
            rb.AddForce({10, 0, 0}, c.mode);
        if (c.whileOut) rb.SetEnabled(true);
        auto along = [&] { return c.torque ? rb.angularVelocity().y : rb.velocity().x; };
        SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.torque * 10 + c.mass + c.whileOut * 1000);
        EXPECT_NEAR(along(), c.now, 1e-5);
        Steps(1);
        EXPECT_NEAR(along(), c.afterStep, 1e-5);
        // A step without a new force adds nothing more.
        Steps(1);
        EXPECT_NEAR(along(), c.afterStep, 1e-5);
        scene().Destroy(o);
        Steps(1);
    }
    // A kinematic body ignores them all.
    GameObject& k = Object("k", {0, 0, 0});
    RigidBody& rb = Ball(k);
    rb.SetKinematic(true);
    rb.AddForce({10, 0, 0}, ForceMode::VelocityChange);
    rb.SetVelocity({3, 0, 0});
    Steps(2);
    EXPECT_EQ(k.position(), Vec3(0));
}

// In one world and the same steps: a ball that lands on a floor comes to rest on it,
// and one in the open falls as gravity says, v = g t.
TEST_F(PhysicsTest, BodiesOnTheGroundRestAndThoseInTheAirFall) {
    GameObject& floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {4, 1, 4});
    GameObject& lander = Object("lander", {0, 1, 0});
    lander.AddComponent<RigidBody>();
    lander.AddComponent<SphereCollider>().SetRadius(0.5f);
    GameObject& faller = Object("faller", {20, 50, 0});
    RigidBody& free = faller.AddComponent<RigidBody>();
    faller.AddComponent<SphereCollider>().SetRadius(0.5f);
    Steps(1);  // both in the world
    const float v0 = free.velocity().y;
    Steps(50);
    EXPECT_NEAR(free.velocity().y - v0, -9.81f * 50 * kStep, 1e-3);
    // Resting, it takes gravity once a step, in the solver: not sunk by a second helping.
    EXPECT_NEAR(lander.position().y, 0.5f, 2e-3f);
    EXPECT_NEAR(lander.GetComponent<RigidBody>()->velocity().y, 0, 0.05f);
}

// A moving body that does not turn keeps, to the last bit, the rotation game code gave
// it: game code compares rotations to see whether something turned.
TEST_F(PhysicsTest, ABodyThatDoesNotTurnKeepsTheRotationItWasGiven) {
    GameObject& o = Object("runner", {0, 0, 0});
    RigidBody& rb = Ball(o);
    rb.SetConstraints(Freeze::Rotation);
    o.AddComponent<Chaser>().push = {1, 0, 2};
    Steps(1);
    const Quat r = EulerDegrees({12.5f, 37.3f, -21.7f});
    o.SetRotation(r);
    const Quat given = o.rotation();
    Steps(20);
    EXPECT_EQ(o.rotation(), given);
    EXPECT_GT(o.position().z, 0.5f);
}

TEST_F(PhysicsTest, TriggerEntryIsReportedOncePerTouchOnBothSides) {
    GameObject& gate = Object("gate", {0, 0, 5}, "Gate");
    Box(gate, {2, 2, 2}, true);
    auto& gateEvents = gate.AddComponent<Events>();
    GameObject& player = Object("player", {0, 0, 0}, "Player");
    Ball(player).SetKinematic(true);  // kinematic bodies set triggers off too
    auto& playerEvents = player.AddComponent<Events>();

    Steps(2);
    EXPECT_TRUE(playerEvents.lines.empty());
    player.SetPosition({0, 0, 5});  // inside, and staying there
    Steps(5);
    EXPECT_EQ(playerEvents.lines, std::vector<std::string>{"trigger:Gate"});
    EXPECT_EQ(gateEvents.lines, std::vector<std::string>{"trigger:Player"});

    // The trigger moves away (static colliders follow their transform) and back.
    gate.SetPosition({0, 0, 20});
    Steps(2);
    gate.SetPosition({0, 0, 5});
    Steps(3);
    EXPECT_EQ(playerEvents.lines.size(), 2u);
    EXPECT_EQ(gateEvents.lines.size(), 2u);
}

TEST_F(PhysicsTest, ContactBeginIsReportedOncePerTouchOnBothSides) {
    GameObject& wall = Object("wall", {0, 0, 5}, "Wall");
    Box(wall, {4, 4, 1});
    auto& wallEvents = wall.AddComponent<Events>();
    GameObject& player = Object("player", {0, 0, 0}, "Player");
    Ball(player);
    auto& playerEvents = player.AddComponent<Events>();
    auto& drive = player.AddComponent<Chaser>();

    drive.push = {0, 0, 3};  // into the wall, and held against it for a second
    Steps(100);
    EXPECT_NEAR(player.position().z, 4, 0.05);
    EXPECT_EQ(playerEvents.lines, std::vector<std::string>{"contact:Wall"});
    EXPECT_EQ(wallEvents.lines, std::vector<std::string>{"contact:Player"});

    drive.push = {0, 0, -3};  // away
    Steps(20);
    drive.push = {0, 0, 3};  // and into it again
    Steps(60);
    EXPECT_EQ(playerEvents.lines.size(), 2u);
    EXPECT_EQ(wallEvents.lines.size(), 2u);
}

// A body's solid colliders meet by its own object's layer (the ball's sits on a child
// of another layer); statics and triggers by theirs.
TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThroughAndChangesTakeEffect) {
    constexpr int kRunner = 8, kWalls = 9;
    world->IgnoreLayerCollision(kRunner, kWalls);
    EXPECT_FALSE(world->LayersMeet(kWalls, kRunner));
    EXPECT_TRUE(world->LayersMeet(kRunner, kRunner));
    GameObject& wall = Object("wall", {0, 0, 5}, "Wall");
    Box(wall, {4, 4, 1});
    wall.SetLayer(kWalls);
    GameObject& zone = Object("zone", {0, 0, 2}, "Zone");
    Box(zone, {4, 4, 1}, true);
    GameObject& player = Object("player", {0, 0, 0}, "Player");
    player.SetLayer(kRunner);
    player.AddComponent<RigidBody>().SetUseGravity(false);
    Object("ballShape", {0, 0, 0}, "Player", &player).AddComponent<SphereCollider>().SetRadius(0.5f);
    auto& events = player.AddComponent<Events>();
    auto& drive = player.AddComponent<Chaser>();

    drive.push = {0, 0, 4};
    Steps(100);  // 4 units a second for two seconds: through the wall
    EXPECT_NEAR(player.position().z, 8, 1e-3);
    EXPECT_EQ(events.lines, std::vector<std::string>{"trigger:Zone"});

    player.SetLayer(0);  // now it meets walls: back into this one from behind
    drive.push = {0, 0, -3};
    Steps(50);
    EXPECT_NEAR(player.position().z, 6, 0.05);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"trigger:Zone", "contact:Wall"}));

    // The rule changing counts at once, for pairs already in touch as well: back on its
    // layer the ball sinks into the wall, which then holds it again, and lets it go.
    player.SetLayer(kRunner);
    Steps(1);
    world->IgnoreLayerCollision(kRunner, kWalls, false);
    Steps(40);
    EXPECT_NEAR(player.position().z, 6, 0.05);
    EXPECT_EQ(events.lines.size(), 3u);
    world->IgnoreLayerCollision(kWalls, kRunner);
    Steps(40);
    EXPECT_LT(player.position().z, 4);  // the wall's far face is at 4.5

    LogCapture log;
    player.SetLayer(32);
    world->IgnoreLayerCollision(-1, 3);
    EXPECT_EQ(player.layer(), kRunner);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(PhysicsTest, DisabledOrInactiveCollidersTakePartInNothingAndComeBack) {
    GameObject& gate = Object("gate", {0, 0, 5}, "Gate");
    Box(gate, {2, 2, 2}, true);
    auto& gateEvents = gate.AddComponent<Events>();
    GameObject& missile = Object("missile", {0, 0, 5}, "Missle");
    Ball(missile).SetKinematic(true);
    auto* coll = missile.GetComponent<Collider>();
    coll->SetEnabled(false);

    Steps(3);
    EXPECT_TRUE(gateEvents.lines.empty());
    // A ray along the path meets the gate, not the disabled missile inside it.
    auto hit = world->Raycast({0, 0, -10}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &gate);
    EXPECT_FALSE(world->Raycast({0, 3, 5}, {0, -1, 0}, 10, /*hitTriggers=*/false));

    coll->SetEnabled(true);  // enabled inside the trigger: that is an entry
    Steps(2);
    EXPECT_EQ(gateEvents.lines, std::vector<std::string>{"trigger:Missle"});

    // Pooled: parked inactive, then taken again where it stands.
    missile.SetActive(false);
    EXPECT_EQ(world->colliderCount(), 1u);
    EXPECT_EQ(world->bodyCount(), 0u);
    Steps(3);
    EXPECT_EQ(gateEvents.lines.size(), 1u);
    missile.SetActive(true);
    Steps(2);
    EXPECT_EQ(gateEvents.lines.size(), 2u);
    // Parked and taken again between two steps: still a new entry.
    missile.SetActive(false);
    missile.SetActive(true);
    Steps(1);
    EXPECT_EQ(gateEvents.lines.size(), 3u);
    hit = world->Raycast({0, 3, 5}, {0, -1, 0}, 10, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &missile);
    EXPECT_EQ(hit->rigidBody, missile.GetComponent<RigidBody>());
}

TEST_F(PhysicsTest, TriggerOnABodyPushesNothing) {
    GameObject& enemy = Object("enemy", {0, 0, 0}, "Enemy");
    Ball(enemy, 0.5f).SetKinematic(true);
    GameObject& aura = Object("aura", {0, 0, 0}, "Aura", &enemy);
    aura.AddComponent<SphereCollider>().SetRadius(3);
    aura.GetComponent<SphereCollider>()->SetTrigger(true);
    GameObject& ball = Object("ball", {2, 0, 0}, "Ball");
    Ball(ball);
    auto& ballEvents = ball.AddComponent<Events>();
    auto& enemyEvents = enemy.AddComponent<Events>();

    Steps(20);
    EXPECT_EQ(ball.position(), Vec3(2, 0, 0));
    EXPECT_EQ(ballEvents.lines, std::vector<std::string>{"trigger:Aura"});
    EXPECT_EQ(enemyEvents.lines, std::vector<std::string>{"trigger:Ball"});  // reached through the body
}

TEST_F(PhysicsTest, ChildColliderIsNamedToBothSidesAndFollowsScale) {
    // An enemy body with its harmful collider on a child, as the enemy templates have.
    GameObject& enemy = Object("enemy", {0, 0, 0}, "Enemy");
    auto& body = enemy.AddComponent<RigidBody>();
    body.SetKinematic(true);
    Box(enemy, {1, 1, 1}).SetCenter({0, 1.5f, 0});  // above the player's reach
    auto& enemyEvents = enemy.AddComponent<Events>();
    GameObject& harm = Object("harm", {0, 0, -1}, "EnemyCollider", &enemy);
    harm.AddComponent<SphereCollider>();
    auto& harmEvents = harm.AddComponent<Events>();
    Steps(1);

    // Enemies are scaled when they start: the child's shape and place grow with it.
    enemy.SetLocalScale(Vec3(2));
    auto hit = world->Raycast({0, 0, -10}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->tag(), "EnemyCollider");
    EXPECT_EQ(hit->rigidBody, &body);
    EXPECT_NEAR(hit->distance, 7, 1e-3);  // centre at z -2, radius 1
    EXPECT_NEAR(hit->normal.z, -1, 1e-4);

    GameObject& player = Object("player", {0, 0, -8}, "Player");
    Ball(player);
    auto& playerEvents = player.AddComponent<Events>();
    player.AddComponent<Chaser>().push = {0, 0, 3};
    Steps(150);
    EXPECT_EQ(playerEvents.lines, std::vector<std::string>{"contact:EnemyCollider"});
    EXPECT_EQ(harmEvents.lines, std::vector<std::string>{"contact:Player"});
    EXPECT_EQ(enemyEvents.lines, std::vector<std::string>{"contact:Player"});
    EXPECT_NEAR(player.position().z, -3.5, 0.05);  // held off by the child's sphere
}

TEST_F(PhysicsTest, AScaledSphereNeverShrinksBelowItsLeastRadius) {
    // A missile's drop: drawn small at a small charge, hit with at least its glow.
    GameObject& drop = Object("drop", {0, 0, 0});
    auto& sphere = drop.AddComponent<SphereCollider>();
    sphere.SetRadius(0.4f);
    sphere.SetMinRadius(0.2f);
    struct Case {
        float scale, reach;
    };
    for (const Case c : {Case{0.1f, 0.2f}, Case{0.5f, 0.2f}, Case{1.2f, 0.48f}}) {
        SCOPED_TRACE(c.scale);
        drop.SetLocalScale(Vec3(c.scale));
        Steps(1);
        auto hit = world->Raycast({0, 0, -10}, {0, 0, 1});
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, 10 - c.reach, 1e-3);
    }
    sphere.SetMinRadius(0.6f);  // a change of the floor alone rebuilds the shape
    Steps(1);
    auto hit = world->Raycast({0, 0, -10}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.4, 1e-3);
}

TEST_F(PhysicsTest, RayThroughTheScreenCentreHitsTheNearestCollider) {
    GameObject& far = Object("far", {0, 1, 5});
    Box(far, {4, 4, 4});
    GameObject& near = Object("near", {0, 1, 0});
    Box(near, {1, 1, 1});
    GameObject& mist = Object("mist", {0, 1, -5}, "Mist");
    Box(mist, {1, 1, 1}, true);
    GameObject& eye = Object("camera", {0, 1, -10}, Camera::MAIN_CAMERA_TAG);
    auto& camera = eye.AddComponent<Camera>();
    const Screen& screen = t.runtime.screen();
    const Ray ray = camera.ScreenPointToRay({screen.width * 0.5f, screen.height * 0.5f}, screen.width, screen.height);

    auto hit = world->Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &mist);  // triggers are hit unless asked otherwise

    hit = world->Raycast(ray, PhysicsWorld::kInfinity, /*hitTriggers=*/false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &near);
    EXPECT_NEAR(hit->distance, 9.5, 1e-3);
    EXPECT_NEAR(hit->point.z, -0.5, 1e-3);
    EXPECT_NEAR(hit->normal.z, -1, 1e-4);
    EXPECT_FALSE(world->Raycast(ray, 9, false));

    near.GetComponent<Collider>()->SetEnabled(false);
    hit = world->Raycast(ray, PhysicsWorld::kInfinity, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->gameObject(), &far);
    EXPECT_NEAR(hit->distance, 13, 1e-3);

    LogCapture log;
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_TRUE(log.Has("Raycast"));
}

// Destroys what it touches and itself, moves and disables itself: all from inside the
// contact callback.
struct Wrecker : Component {
    int* contacts;
    explicit Wrecker(int& count) : contacts(&count) {}
    void OnContact(Collider& other) override {
        ++*contacts;
        scene().Destroy(other.gameObject());
        scene().Destroy(gameObject());
        gameObject().GetComponent<RigidBody>()->SetVelocity({0, 5, 0});
        gameObject().SetPosition({0, 50, 0});
        gameObject().GetComponent<Collider>()->SetEnabled(false);
        (void)scene().System<PhysicsWorld>().Raycast({0, 0, -10}, {0, 0, 1});
    }
};

// Deactivates whatever touches it.
struct Deactivator : Component {
    int* contacts;
    explicit Deactivator(int& count) : contacts(&count) {}
    void OnContact(Collider& other) override {
        ++*contacts;
        other.gameObject().SetActive(false);
    }
};

TEST_F(PhysicsTest, DestroyingAndDisablingFromInsideContactCallbacksIsSafe) {
    GameObject& player = Object("player", {0, 0, 0}, "Player");
    Ball(player);
    int playerContacts = 0, aContacts = 0, bContacts = 0;  // outlive the components
    player.AddComponent<Wrecker>(playerContacts);
    // Two walls touching the player from the first step: two pairs begin together.
    GameObject& a = Object("a", {0.9f, 0, 0});
    Box(a, {1, 1, 1});
    a.AddComponent<Deactivator>(aContacts);
    GameObject& b = Object("b", {-0.9f, 0, 0});
    Box(b, {1, 1, 1});
    b.AddComponent<Deactivator>(bContacts);

    t.runtime.Frame(kStep);  // the step, the callbacks and the end of the frame
    EXPECT_EQ(playerContacts, 1);  // its collider was off for the second pair
    EXPECT_EQ(aContacts, 0);       // destroyed before its turn
    EXPECT_EQ(bContacts, 1);
    EXPECT_EQ(scene().Find("player", true), nullptr);
    EXPECT_EQ(scene().Find("a", true), nullptr);
    EXPECT_EQ(world->bodyCount(), 0u);
    EXPECT_EQ(world->colliderCount(), 1u);  // b
    Steps(3);
    EXPECT_FALSE(world->Raycast({0, 0, -10}, {0, 0, 1}));
}

TEST_F(PhysicsTest, DestroyingATriggerFromItsEntryIsSafe) {
    struct Collector : Component {
        int taken = 0;
        void OnTrigger(Collider& other) override {
            ++taken;
            scene().Destroy(other.gameObject());
        }
    };
    GameObject& player = Object("player", {0, 0, 0}, "Player");
    Ball(player).SetKinematic(true);
    auto& collector = player.AddComponent<Collector>();
    for (int i = 0; i < 3; ++i) {
        GameObject& drop = Object("drop", {0, 0, 2.0f + i}, "WaterDroplet");
        drop.AddComponent<SphereCollider>().SetTrigger(true);
    }
    for (int i = 0; i < 30; ++i) {
        player.Translate({0, 0, 0.2f});
        t.runtime.Frame(kStep);
    }
    EXPECT_EQ(collector.taken, 3);
    EXPECT_EQ(scene().Find("drop", true), nullptr);
}

TEST_F(PhysicsTest, TransformsSetByGameCodeMoveBodiesAndDrawingInterpolates) {
    GameObject& ball = Object("ball", {0, 0, 0});
    RigidBody& rb = Ball(ball);
    Steps(1);
    // A dynamic body jumps where game code puts it, keeping its velocity.
    ball.SetPosition({10, 0, 0});
    rb.SetVelocity({1, 0, 0});
    EXPECT_EQ(Vec3(ball.drawMatrix(0.5f)[3]), Vec3(10, 0, 0));  // drawn where it was put
    Steps(1);
    EXPECT_NEAR(ball.position().x, 10.02, 1e-5);
    Steps(1);
    EXPECT_NEAR(Vec3(ball.drawMatrix(0.5f)[3]).x, 10.03, 1e-5);  // between the last two states
    EXPECT_NEAR(Vec3(ball.drawMatrix(1.0f)[3]).x, 10.04, 1e-5);

    // A kinematic body is driven to its transform and pushes what is in the way.
    ball.SetPosition({10, 0, 0});
    rb.SetVelocity({0, 0, 0});
    GameObject& pusher = Object("pusher", {10, 0, -3});
    Ball(pusher).SetKinematic(true);
    for (int i = 0; i < 40; ++i) {
        pusher.Translate({0, 0, 0.1f});
        Steps(1);
    }
    EXPECT_NEAR(pusher.position().z, 1, 1e-4);
    EXPECT_GT(ball.position().z, 1.9f);
    EXPECT_NEAR(ball.position().x, 10, 1e-3);
    // Held still it rests, moved after a rest it has the move's velocity, and rests again.
    const RigidBody& driven = *pusher.GetComponent<RigidBody>();
    Steps(3);
    EXPECT_EQ(driven.velocity(), Vec3(0));
    pusher.Translate({0, 0, 0.1f});
    Steps(1);
    EXPECT_NEAR(driven.velocity().z, 5, 1e-3);
    Steps(2);
    EXPECT_EQ(driven.velocity(), Vec3(0));
}

// Colliders that stood still for many steps follow whatever game code changes later:
// their own transform, a parent's or grandparent's, their shape. Rays and triggers both
// see the change.
TEST_F(PhysicsTest, StillStaticCollidersFollowLaterChanges) {
    struct Parts {
        GameObject& root;
        GameObject& holder;
        GameObject& gate;
        BoxCollider& box;
        GameObject& elsewhere;  // a root further along
    };
    struct Case {
        const char* what;
        void (*change)(Parts&);
        float distance;  // to the gate's near face, along the ray from z -10
    };
    const Case cases[] = {
        {"unchanged", [](Parts&) {}, 14.5f},
        {"grandparent moved", [](Parts& p) { p.root.Translate({0, 0, 2}); }, 16.5f},
        // Its pose read (and cached again) before the world looks.
        {"grandparent moved, then read",
         [](Parts& p) {
             p.root.Translate({0, 0, 2});
             EXPECT_EQ(p.gate.position().z, 7);
         },
         16.5f},
        {"parent turned", [](Parts& p) { p.holder.Rotate(axis::up, 180); }, 4.5f},
        {"parent scaled", [](Parts& p) { p.holder.SetLocalScale(Vec3(2)); }, 19},
        {"parent moved to another root", [](Parts& p) { p.holder.SetParent(&p.elsewhere, false); }, 17.5f},
        {"own object moved", [](Parts& p) { p.gate.SetLocalPosition({0, 0, 1}); }, 10.5f},
        {"box grown", [](Parts& p) { p.box.SetSize({1, 1, 3}); }, 13.5f},
        {"centre moved", [](Parts& p) { p.box.SetCenter({0, 0, 1}); }, 15.5f},
    };
    std::vector<Parts> parts;
    std::vector<Events*> events;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        // Made first: a change of parent must count even when the new one is older.
        GameObject& elsewhere = Object("elsewhere", {x, 0, 3});
        GameObject& root = Object("root", {x, 0, 0});
        GameObject& holder = Object("holder", {0, 0, 0}, "Untagged", &root);
        GameObject& gate = Object("gate", {0, 0, 5}, "Gate", &holder);
        parts.push_back({root, holder, gate, Box(gate, {1, 1, 1}, true), elsewhere});
        // Just inside the gate's near face once it has changed.
        GameObject& ball = Object("ball", {x, 0, cases[i].distance - 9.7f}, "Ball");
        Ball(ball, 0.1f).SetKinematic(true);
        events.push_back(&ball.AddComponent<Events>());
    }
    Steps(50);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(events[i]->lines.size(), i == 0 ? 1u : 0u);
        cases[i].change(parts[i]);
        const auto hit = world->Raycast({10.0f * static_cast<float>(i), 0, -10}, {0, 0, 1});
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->gameObject(), &parts[i].gate);
        EXPECT_NEAR(hit->distance, cases[i].distance, 1e-3);
    }
    Steps(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(events[i]->lines, std::vector<std::string>{"trigger:Gate"});
    }
}

// The same for a body's collider on a child: moved or turned in the body's frame, the
// body scaled, the body's parent moved, its shape changed, after the body has long
// stood still.
TEST_F(PhysicsTest, StillChildCollidersOfBodiesFollowLaterChanges) {
    struct Parts {
        GameObject& root;
        GameObject& body;
        GameObject& model;
        GameObject& arm;
    };
    struct Case {
        const char* what;
        void (*change)(Parts&);
        float distance;  // to the arm's sphere, along the ray from z 10
        float aside = 0;  // of the ray from the body, along x
    };
    const Case cases[] = {
        {"unchanged", [](Parts&) {}, 8.5f},
        {"arm moved in the body", [](Parts& p) { p.arm.SetLocalPosition({0, 0, 3}); }, 6.5f},
        // Out of the bounds the body had while it stood still.
        {"arm moved aside in the body", [](Parts& p) { p.arm.SetLocalPosition({2, 0, 1}); }, 8.5f, 2},
        {"model turned", [](Parts& p) { p.model.Rotate(axis::up, 180); }, 10.5f},
        {"body scaled", [](Parts& p) { p.body.SetLocalScale(Vec3(2)); }, 7},
        {"body's parent moved", [](Parts& p) { p.root.Translate({0, 0, 2}); }, 6.5f},
        {"arm grown", [](Parts& p) { p.arm.GetComponent<SphereCollider>()->SetRadius(1); }, 8},
        {"arm's centre moved", [](Parts& p) { p.arm.GetComponent<SphereCollider>()->SetCenter({0, 0, 1}); }, 7.5f},
    };
    for (const bool kinematic : {false, true}) {
        std::vector<Parts> parts;
        std::vector<RigidBody*> bodies;
        const float x0 = kinematic ? 100.0f : 0.0f;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            GameObject& root = Object("root", {x0 + 10.0f * static_cast<float>(i), 0, 0});
            GameObject& body = Object("body", {0, 0, 0}, "Enemy", &root);
            RigidBody& rb = body.AddComponent<RigidBody>();
            rb.SetUseGravity(false);
            rb.SetKinematic(kinematic);
            bodies.push_back(&rb);
            GameObject& model = Object("model", {0, 0, 0}, "Untagged", &body);
            GameObject& arm = Object("arm", {0, 0, 1}, "EnemyCollider", &model);
            arm.AddComponent<SphereCollider>();
            parts.push_back({root, body, model, arm});
        }
        Steps(50);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].what) + (kinematic ? ", kinematic" : ", dynamic"));
            cases[i].change(parts[i]);
            const auto hit = world->Raycast({x0 + 10.0f * static_cast<float>(i) + cases[i].aside, 0, 10}, {0, 0, -1});
            ASSERT_TRUE(hit);
            EXPECT_EQ(&hit->gameObject(), &parts[i].arm);
            EXPECT_EQ(hit->rigidBody, bodies[i]);
            EXPECT_NEAR(hit->distance, cases[i].distance, 1e-3);
        }
        Steps(1);  // and the step keeps them there
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            const auto hit = world->Raycast({x0 + 10.0f * static_cast<float>(i) + cases[i].aside, 0, 10}, {0, 0, -1});
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->distance, cases[i].distance, 1e-3);
        }
    }
}

// A body's bounds in the broadphase follow its shape wherever it turns and moves: a ray
// finds an arm held far off the body's centre where the arm now is.
TEST_F(PhysicsTest, ABodysBoundsFollowItsTurnsAndMoves) {
    struct Case {
        const char* what;
        void (*change)(GameObject& body, RigidBody& rb, PhysicsTest& test);
    };
    const Case cases[] = {
        {"as it was", [](GameObject&, RigidBody&, PhysicsTest&) {}},
        {"turned by game code", [](GameObject& o, RigidBody&, PhysicsTest&) { o.Rotate(axis::up, 90); }},
        {"turning on its own", [](GameObject&, RigidBody& rb, PhysicsTest& t) {
             rb.SetAngularVelocity({0, 2, 0});
             t.Steps(20);
         }},
        {"moved after a turn", [](GameObject& o, RigidBody& rb, PhysicsTest& t) {
             o.Rotate(axis::up, 90);
             t.Steps(1);
             rb.SetVelocity({0, 0, 4});
             t.Steps(10);
         }},
        {"turned back after moving", [](GameObject& o, RigidBody& rb, PhysicsTest& t) {
             o.Rotate(axis::up, 90);
             rb.SetVelocity({0, 0, 4});
             t.Steps(10);
             rb.SetVelocity({0, 0, 0});
             o.Rotate(axis::up, -90);
         }},
        {"put far away", [](GameObject& o, RigidBody&, PhysicsTest&) { o.Translate({0, 0, 30}); }},
    };
    std::vector<GameObject*> bodies, arms;
    std::vector<RigidBody*> rbs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        GameObject& body = Object("body", {20.0f * static_cast<float>(i), 0, 0});
        RigidBody& rb = body.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        rb.angularDrag = 0;
        GameObject& arm = Object("arm", {0, 0, 3}, "Untagged", &body);
        arm.AddComponent<SphereCollider>();
        bodies.push_back(&body);
        arms.push_back(&arm);
        rbs.push_back(&rb);
    }
    Steps(5);
    for (std::size_t i = 0; i < std::size(cases); ++i) cases[i].change(*bodies[i], *rbs[i], *this);
    for (const int steps : {0, 1, 5}) {
        Steps(steps);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].what) + ", " + std::to_string(steps) + " steps later");
            const auto hit = world->Raycast(arms[i]->position() + Vec3(0, 10, 0), {0, -1, 0});
            ASSERT_TRUE(hit);
            EXPECT_EQ(&hit->gameObject(), arms[i]);
            EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
        }
    }
}

// A missile as the pool hands it out: kinematic with its collider off, held by its
// transform, then launched; it bursts on the first thing it meets.
struct Missile : Component {
    int hits = 0;
    void OnContact(Collider&) override {
        ++hits;
        gameObject().GetComponent<RigidBody>()->SetKinematic(true);
        gameObject().GetComponent<Collider>()->SetEnabled(false);
    }
};

// An enemy that dies to a missile and later rises, spinning, with its collider off.
struct Mortal : Component {
    Collider* coll = nullptr;
    bool dead = false, ascending = false;
    void OnContact(Collider& other) override {
        if (!other.CompareTag("Missle")) return;
        dead = true;
        coll->SetEnabled(false);
        auto* rb = gameObject().GetComponent<RigidBody>();
        rb->SetVelocity({0, 0, 0});
        rb->SetKinematic(true);
        rb->SetConstraints(Freeze::None);
    }
    void PhysicsStep() override {
        if (!ascending) return;
        auto* rb = gameObject().GetComponent<RigidBody>();
        rb->AddForce(axis::up * 2.0f, ForceMode::Acceleration);
        rb->AddTorque(axis::up * 2.0f, ForceMode::Acceleration);
    }
};

TEST_F(PhysicsTest, LaunchedMissileHitsAThinTargetAndTheDeadRiseWithoutColliders) {
    GameObject& enemy = Object("enemy", {0, 0, 10}, "Enemy");
    RigidBody& body = enemy.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetMass(50);
    body.SetConstraints(Freeze::Rotation);
    body.angularDrag = 0;
    GameObject& harm = Object("harm", {0, 0, 0}, "EnemyCollider", &enemy);
    auto& mortal = enemy.AddComponent<Mortal>();
    mortal.coll = &Box(harm, {2, 2, 0.1f});  // thinner than a step of the missile's flight

    GameObject& shot = Object("missile", {0, 0, 0.25f}, "Missle");
    shot.SetLocalScale(Vec3(0.1f));  // a small charge: radius 0.05
    RigidBody& rb = Ball(shot);
    rb.SetKinematic(true);
    shot.GetComponent<Collider>()->SetEnabled(false);
    auto& missile = shot.AddComponent<Missile>();
    for (int i = 0; i < 10; ++i) {  // held at the wand tip; launched from z 0.25 it steps
        shot.SetPosition({0.01f * i, 0, 0.25f});  // from 9.85 to 10.15, over the target
        Steps(1);
    }
    rb.SetKinematic(false);
    rb.SetVelocity({0, 0, 15});
    shot.GetComponent<Collider>()->SetEnabled(true);
    Steps(60);
    EXPECT_EQ(missile.hits, 1);
    EXPECT_TRUE(mortal.dead);
    EXPECT_LT(shot.position().z, 10.0f);  // stopped at the target, not through it
    EXPECT_GT(shot.position().z, 9.5f);

    // Two seconds later it rises at 2 units per second squared and spins, touching nothing.
    mortal.ascending = true;
    body.SetKinematic(false);
    Steps(50);
    EXPECT_NEAR(enemy.position().y, 1.0f, 0.05f);
    EXPECT_NEAR(body.angularVelocity().y, 2.0f, 0.01f);
    EXPECT_NE(enemy.rotation(), kIdentity);
    EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, 0, 1}));
}

// Fast balls of different sizes, side by side, each sweep with its own reach: the big
// one stops at a thin target that only its edge crosses and that none of its steps
// lands in.
TEST_F(PhysicsTest, FastBallsSweepWithTheirOwnSize) {
    GameObject& target = Object("target", {1.3f, 0, 10});
    Box(target, {2, 2, 0.05f});  // from x 0.3
    GameObject& small = Object("small", {-10, 0, 1});
    RigidBody& smallBody = Ball(small, 0.05f);
    GameObject& big = Object("big", {0, 0, 1});
    RigidBody& bigBody = Ball(big, 0.5f);
    Steps(1);
    smallBody.SetVelocity({0, 0, 100});  // two units a step, far more than their size
    bigBody.SetVelocity({0, 0, 100});
    Steps(5);  // from z 1 to 9, and then on to where it first meets the target
    EXPECT_GT(big.position().z, 9.5f);
    EXPECT_LT(big.position().z, 10.0f);
    EXPECT_EQ(small.position().z, 11);
}

TEST_F(PhysicsTest, BodiesLeaveAndRejoinWithTheirObjectsAndComponents) {
    // Ground, and a body that falls on it; its colliders belong to whichever body is nearest.
    GameObject& ground = Object("ground", {0, -0.5f, 0});
    Box(ground, {20, 1, 20});
    GameObject& crate = Object("crate", {0, 3, 0});
    Box(crate, {1, 1, 1});
    Steps(1);
    EXPECT_EQ(crate.position().y, 3);  // no body yet: static

    auto& rb = crate.AddComponent<RigidBody>();
    Steps(100);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);

    // Without its body the collider is static again and the crate stays put.
    rb.SetEnabled(false);
    crate.SetPosition({0, 3, 0});
    Steps(20);
    EXPECT_EQ(crate.position().y, 3);
    rb.SetEnabled(true);
    Steps(100);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, BadInputGetsOneClearLine) {
    LogCapture log;
    GameObject& o = Object("thing", {0, 0, 0});
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.SetMass(-1);
    EXPECT_EQ(rb.mass(), 1);
    rb.SetVelocity({std::nanf(""), 0, 0});
    EXPECT_EQ(rb.velocity(), Vec3(0));
    Box(o, {-1, 1, 1});
    Steps(3);
    EXPECT_TRUE(log.Has("mass must be positive"));
    EXPECT_TRUE(log.Has("velocity is not finite"));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("box size") != std::string::npos; }),
              1);

    // A scene without a world (a runtime without its services): the components say so
    // and the frame goes on.
    Runtime bare;
    bare.RegisterScene("Bare", [](Scene& s) { s.CreateObject("lost").AddComponent<RigidBody>(); });
    bare.LoadSceneNow("Bare");
    for (int i = 0; i < 2; ++i) bare.Frame(kStep);
    EXPECT_TRUE(log.Has("no physics world"));
}

// A body on a turning body is turned in the world by every write-back of the one it
// rides on: the pose physics leaves it must be the one it holds then, or drawing takes
// it for one game code moved and stops interpolating.
// A body that has rested a while and then makes one move is drawn from where it rested
// to where it went, and once it rests again, where it rests; whether physics or game
// code moves it.
TEST_F(PhysicsTest, ABodyMovingAfterARestIsDrawnFromWhereItRestedAndRestsAgain) {
    for (const bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        GameObject& o = Object("b", {0, 0, 0});
        RigidBody& rb = Ball(o);
        rb.SetKinematic(kinematic);
        Steps(5);
        if (kinematic)
            o.SetPosition({0, 0, 1});
        else
            rb.SetVelocity({0, 0, 50});  // one unit a step
        Steps(1);
        rb.SetVelocity({0, 0, 0});
        EXPECT_NEAR(Vec3(o.drawMatrix(0.0f)[3]).z, 0, 1e-5);
        EXPECT_NEAR(Vec3(o.drawMatrix(1.0f)[3]).z, 1, 1e-5);
        Steps(2);
        EXPECT_EQ(Vec3(o.drawMatrix(0.0f)[3]), o.position());
        EXPECT_EQ(Vec3(o.drawMatrix(1.0f)[3]), o.position());
        scene().Destroy(o);
        Steps(1);
    }
}

TEST_F(PhysicsTest, ABodyOnATurningBodyIsDrawnBetweenItsLastTwoStates) {
    GameObject& carrier = Object("carrier", {0, 0, 0});
    Ball(carrier).SetAngularVelocity({0, 2, 0});
    GameObject& rider = Object("rider", {3, 0, 0}, "Untagged", &carrier);
    RigidBody& rb = Ball(rider);
    for (int i = 0; i < 5; ++i) {
        rb.SetVelocity({0, 0, 1});
        Steps(1);
        const Vec3 from(rider.drawMatrix(0.0f)[3]), to(rider.drawMatrix(1.0f)[3]);
        ExpectNear(to, rider.position(), 1e-5f);
        EXPECT_GT(glm::distance(from, to), 0.01f) << "step " << i;
    }
}

// Every value a float can hold that is not finite is refused, in any component, and
// every finite one is taken, the largest and the smallest too.
TEST_F(PhysicsTest, AVelocityIsTakenExactlyWhenItIsFinite) {
    LogCapture log;
    RigidBody& rb = Object("thing", {0, 0, 0}).AddComponent<RigidBody>();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf(""),
                big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    const Vec3 kept{1, 2, 3};
    for (const Vec3 bad : {Vec3(inf, 0, 0), Vec3(0, -inf, 0), Vec3(0, 0, nan), Vec3(-nan, inf, big)}) {
        rb.SetVelocity(kept);
        rb.SetVelocity(bad);
        EXPECT_EQ(rb.velocity(), kept) << bad.x << " " << bad.y << " " << bad.z;
    }
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("velocity is not finite") != std::string::npos; }),
              4);
    for (const Vec3 good : {Vec3(big, -big, tiny), Vec3(-0.0f, -tiny, 0)}) {
        rb.SetVelocity(good);
        EXPECT_EQ(rb.velocity(), good) << good.x << " " << good.y << " " << good.z;
    }
}

TEST(Physics, EverySceneGetsAFreshWorld) {
    Runtime runtime;
    InstallPhysics(runtime);
    runtime.RegisterScene("Main", [](Scene& s) {
        GameObject& o = s.CreateObject("crate");
        o.AddComponent<RigidBody>();
        o.AddComponent<BoxCollider>();
    });
    runtime.LoadSceneNow("Main");
    ASSERT_TRUE(runtime.scene().HasSystem<PhysicsWorld>());
    for (int i = 0; i < 10; ++i) runtime.Frame(kStep);
    EXPECT_LT(runtime.scene().Find("crate")->position().y, 0);  // it fell

    runtime.LoadScene("Main");  // as after every level
    runtime.Frame(kStep);
    ASSERT_TRUE(runtime.scene().HasSystem<PhysicsWorld>());
    PhysicsWorld* second = &runtime.scene().System<PhysicsWorld>();
    EXPECT_EQ(second->bodyCount(), 1u);
    EXPECT_EQ(second->colliderCount(), 1u);

    LogCapture log;
    InstallPhysics(runtime);
    EXPECT_TRUE(log.Has("installed already"));
}

// The same scene run twice ends bit for bit the same, events included.
TEST(Physics, SameInputsGiveTheSameResults) {
    auto run = [] {
        test::TestRuntime t;
        Scene& s = t.scene();
        GameObject& ground = s.CreateObject("ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({30, 1, 30});
        std::vector<GameObject*> bodies;
        std::vector<Events*> events;
        for (int i = 0; i < 12; ++i) {
            const std::string id = std::to_string(i);
            GameObject& o = s.CreateObject(std::string("b") + id);
            o.SetTag(std::string("B") + id);
            o.SetPosition({(i % 4) * 0.7f, 1.0f + i * 0.9f, (i / 4) * 0.6f});
            o.AddComponent<RigidBody>();
            if (i % 2)
                o.AddComponent<SphereCollider>();
            else
                o.AddComponent<CapsuleCollider>().SetDirection(CapsuleCollider::Axis::Z);
            events.push_back(&o.AddComponent<Events>());
            bodies.push_back(&o);
        }
        GameObject& zone = s.CreateObject("zone");
        zone.AddComponent<BoxCollider>().SetSize({4, 1, 4});
        zone.GetComponent<BoxCollider>()->SetTrigger(true);
        t.Frames(200, kStep);
        std::vector<float> out;
        std::vector<std::string> lines;
        for (auto* o : bodies) {
            const Vec3 p = o->position();
            const Quat r = o->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, r.w, r.x, r.y, r.z});
        }
        for (auto* e : events) lines.insert(lines.end(), e->lines.begin(), e->lines.end());
        return std::make_pair(out, lines);
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    EXPECT_FALSE(first.second.empty());
}

}  // namespace
}  // namespace rw
