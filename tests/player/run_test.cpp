// The run on levels made by the tests, with the game's own templates, real physics
// and the real input path.
#include <cmath>

#include "enemies/skeleton.h"
#include "farm/water_beam.h"
#include "platform/path/path_follower.h"
#include "player/run_fixture.h"

namespace rw {
namespace {

using test::RunFixture;

// ---- steering ----

TEST_F(RunFixture, SteeringIsARateControlThatSaturatesAtAHundredPixels) {
    struct Case {
        float dx;
        double seconds;  // to go from 0.5 to the edge
        float edge;
    };
    const Case cases[] = {{50, 0.25, 1}, {200, 0.125, 1}, {-50, 0.25, 0}, {-100, 0.125, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        StartWith(test::StraightLevel(200));
        Run();
        const Vec2 start = SteerPoint();
        in().PointerDown(start);
        rt().Frame(1.0 / 80);
        EXPECT_TRUE(pc().steering());
        EXPECT_FLOAT_EQ(pc().Lambda, 0.5f);  // the press itself does not steer
        in().PointerMove(start + Vec2(c.dx, 37));  // vertical movement is ignored
        const int frames = static_cast<int>(std::lround(c.seconds * 80));
        for (int i = 0; i < frames - 1; ++i) rt().Frame(1.0 / 80);
        EXPECT_NE(pc().Lambda, c.edge);
        rt().Frame(1.0 / 80);
        EXPECT_NEAR(pc().Lambda, c.edge, 1e-5f);
        for (int i = 0; i < 20; ++i) rt().Frame(1.0 / 80);
        EXPECT_EQ(pc().Lambda, c.edge);
        // The chased point sits on the lane edge, and the character goes there.
        FollowerForPlayer& r = rig();
        GameObject& edge = *(c.edge == 1 ? r.right : r.left);
        EXPECT_NEAR(glm::distance(r.target->position(), edge.position()), 0, 1e-4f);
        in().PointerUp(start + Vec2(c.dx, 37));
        Seconds(1.5);
        EXPECT_EQ(pc().Lambda, c.edge);  // lifting the finger keeps it
        // Across the lane it closes the gap; along the path it trails its point a little.
        EXPECT_NEAR(pc().gameObject().position().x, edge.position().x, 0.05f);
        rt_.reset();
    }
}

// A swipe is measured in the layout's reference pixels (540 across): a phone of any
// width and density steers as the 540-pixel screen does.
TEST_F(RunFixture, SteeringSwipesCountInReferencePixelsOnAnyScreenWidth) {
    for (int width : {540, 1080, 1170, 390}) {
        SCOPED_TRACE(width);
        StartWith(test::StraightLevel(200));
        rt().screen() = Screen{width, width * 1170 / 540};
        Run();
        const Vec2 start = SteerPoint();
        in().PointerDown(start);
        rt().Frame(1.0 / 80);
        // 50 reference pixels: half the saturating swipe, the edge in a quarter second.
        in().PointerMove(start + Vec2(50.0f * static_cast<float>(width) / 540.0f, 0));
        for (int i = 0; i < 19; ++i) rt().Frame(1.0 / 80);
        EXPECT_LT(pc().Lambda, 1.0f);
        EXPECT_NEAR(pc().Lambda, 0.5f + 0.5f * 19 / 20, 1e-4f);
        rt().Frame(1.0 / 80);
        EXPECT_NEAR(pc().Lambda, 1.0f, 1e-5f);
        rt_.reset();
    }
}

TEST_F(RunFixture, HoverSoundFadesInWhileSteeringAndOutAfter) {
    StartWith(test::StraightLevel(200));
    Run();
    AudioSource& hover = *pc().hoverAudioSource;
    in().PointerDown(SteerPoint());
    Frames(1);
    EXPECT_TRUE(hover.isPlaying());
    EXPECT_EQ(hover.volume(), 0);
    Seconds(1);
    EXPECT_FLOAT_EQ(pc().HoverVolumeModifier(), 1);
    EXPECT_FLOAT_EQ(hover.volume(), pc().hoverVolume);  // full effects volume
    in().PointerUp(SteerPoint());
    Frames(1);
    EXPECT_TRUE(hover.isPlaying());
    EXPECT_LT(hover.volume(), pc().hoverVolume);
    Seconds(0.5);
    EXPECT_EQ(pc().HoverVolumeModifier(), 0);
    EXPECT_FALSE(hover.isPlaying());
    in().PointerDown(SteerPoint());
    Frames(1);
    EXPECT_TRUE(hover.isPlaying());
    EXPECT_EQ(hover.volume(), 0);  // from silence again
}

// The null output only times its voices: a headless run plays its sounds by name and
// length and never reads a sample from their files.
TEST_F(RunFixture, AHeadlessRunPlaysItsSoundsWithoutLoadingThem) {
    StartWith(test::StraightLevel(200));
    Run();
    in().PointerDown(SteerPoint());
    Seconds(1);
    EXPECT_GE(Played("hover"), 1);
    EXPECT_GE(Played("music"), 1);
    const GameClips& clips = rt().Service<content::Assets>().clips;
    for (const ClipRef& c : clips.All()) {
        EXPECT_FALSE(c->loaded()) << c->name();
        EXPECT_GT(c->length(), 0) << c->name();
    }
    EXPECT_DOUBLE_EQ(clips.music->length(), 19.2);
}

TEST_F(RunFixture, PressSidesFollowTheHandednessReadAtActivation) {
    struct Case {
        int leftHanded;
        float x;  // fraction of the screen width
        bool steers;
    };
    const Case cases[] = {{0, 0.75f, true}, {0, 0.25f, false}, {0, 0.5f, false},
                          {1, 0.25f, true}, {1, 0.75f, false}, {1, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leftHanded << " " << c.x);
        StartWith(test::StraightLevel(200), [&](PreferencesStore& s) { s.SetInt("LeftHanded", c.leftHanded); });
        Run();
        // Changing the layout mid-run changes nothing until the next activation.
        rt().prefs().SetInt("LeftHanded", 1 - c.leftHanded);
        in().PointerDown({Width() * c.x, 500});
        Frames(1);
        EXPECT_TRUE(pc().pressing());
        EXPECT_EQ(pc().steering(), c.steers);
        EXPECT_EQ(pc().preparingToCharge(), !c.steers);
        rt_.reset();
    }
}

TEST_F(RunFixture, TheTapThatStartsTheFirstLevelNeitherSteersNorCharges) {
    StartWith(test::StraightLevel(200), [](PreferencesStore& s) { s.SetInt("CurrentLevel", 0); });
    // Level index 0 starts with the tutorial.
    gc().Levels[0] = gc().Levels[1];
    gc().ResetLevelAndCharacter();
    Frames(2);
    gc().SetIntroMode();
    EXPECT_EQ(pc().gameState, GameState::Intro);
    Seconds(0.5);
    const float z = Z();
    in().PointerDown(ChargePoint());
    Frames(1);
    EXPECT_EQ(pc().gameState, GameState::Active);
    EXPECT_FALSE(pc().pressing());
    Seconds(1.5);
    EXPECT_FALSE(pc().charging());
    EXPECT_GT(Z(), z + 3);  // and the run is under way
}

TEST_F(RunFixture, OutsideTheRunNothingIsChasedOrDriven) {
    StartWith(test::StraightLevel(200));
    const Vec3 target = rig().target->position();
    const Vec3 at = pc().gameObject().position();
    Seconds(1);
    EXPECT_EQ(rig().target->position(), target);
    EXPECT_EQ(pc().gameObject().position(), at);
    EXPECT_EQ(body().velocity(), Vec3(0));
}

// ---- charging and casting ----

TEST_F(RunFixture, ChargeFromTenWaterLaunchesALevelTenMissile) {
    StartWith(test::StraightLevel(200));
    Run();
    EXPECT_EQ(pc().MaxCharge(), 1.0f);
    in().PointerDown(ChargePoint());
    Frames(1);
    EXPECT_TRUE(pc().preparingToCharge());
    Seconds(0.5);
    EXPECT_EQ(pool().missilesTaken(), 0u);
    EXPECT_NEAR(pc().runToCast, 0.5f, 0.02f);
    Seconds(0.55);
    ASSERT_TRUE(pc().charging());
    WaterMissle* m = pc().HeldMissle();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pool().missilesTaken(), 1u);
    EXPECT_TRUE(m->rigidBody->isKinematic());
    EXPECT_FALSE(m->collider->enabled());
    EXPECT_TRUE(pc().castEffect->isPlaying());
    EXPECT_TRUE(pc().missleChargeAudioSource->isPlaying());

    // 20 water a second: the charge stops growing at 1 water.
    Seconds(1);
    EXPECT_LE(pc().water, 1.0f);
    EXPECT_GT(pc().water, 0.6f);
    const float spent = pc().WaterSpentOnAttack();
    EXPECT_NEAR(spent + pc().water, 10, 1e-4f);
    const float scale = m->gameObject().localScale().x;
    Seconds(0.5);
    EXPECT_EQ(m->gameObject().localScale().x, scale);  // stopped growing
    // Held at the wand tip (as the frame tick found it, before the pose moved on).
    EXPECT_NEAR(glm::distance(m->gameObject().position(), pc().castEffect->gameObject().position()), 0, 0.05f);

    in().PointerUp(ChargePoint());
    Frames(1);
    EXPECT_EQ(m->Level, 10);  // 9 and a bit spent, rounded down, plus one
    EXPECT_FALSE(m->rigidBody->isKinematic());
    EXPECT_TRUE(m->collider->enabled());
    EXPECT_NEAR(glm::distance(m->rigidBody->velocity(), pc().gameObject().forward() * 15.0f), 0, 1e-3f);
    EXPECT_EQ(Played("missleLaunch"), 1);
    EXPECT_FALSE(pc().missleChargeAudioSource->isPlaying());
    EXPECT_FALSE(pc().castEffect->isEmitting());
    EXPECT_EQ(pc().runToCast, 0);
    EXPECT_EQ(pc().missleCharge, 0);
    EXPECT_TRUE(pc().gameObject().GetComponent<Animator>()->GetBool("CastSpell"));
    Seconds(0.15);
    EXPECT_FALSE(pc().gameObject().GetComponent<Animator>()->GetBool("CastSpell"));
    EXPECT_EQ(pc().WaterSpentOnAttack(), 0);
    // It flies clear of the caster along the path.
    const float z = m->gameObject().position().z;
    Seconds(0.5);
    EXPECT_NEAR(m->gameObject().position().z - z, 7.5f, 0.35f);
    EXPECT_TRUE(m->collider->enabled());
}

TEST_F(RunFixture, ChargeCostsDoubleEverySecond) {
    StartWith(test::StraightLevel(400));
    Run();
    pc().water = 1000;
    in().PointerDown(ChargePoint());
    Seconds(1.05);
    ASSERT_TRUE(pc().charging());
    // 20, 40 and 80 water in the first three seconds: about 140.
    Seconds(3);
    EXPECT_NEAR(pc().WaterSpentOnAttack(), 140, 3);
    EXPECT_NEAR(pc().water, 1000 - pc().WaterSpentOnAttack(), 1e-2f);
    // Five seconds reach the ceiling; from then on nothing more is spent.
    Seconds(2.5);
    EXPECT_EQ(pc().missleCharge, 1.0f);
    const float spent = pc().WaterSpentOnAttack();
    EXPECT_NEAR(spent, 620, 12);
    EXPECT_NEAR(pc().HeldMissle()->gameObject().localScale().x, 1.2f, 1e-5f);
    Seconds(0.5);
    EXPECT_EQ(pc().WaterSpentOnAttack(), spent);
    in().PointerUp(ChargePoint());
    Frames(1);
    EXPECT_EQ(pc().HeldMissle()->Level, static_cast<int>(std::floor(spent)) + 1);
}

TEST_F(RunFixture, ReleasingWhilePreparingTakesNothingAndDryPressesAreIgnored) {
    StartWith(test::StraightLevel(200));
    Run();
    in().PointerDown(ChargePoint());
    Seconds(0.6);
    in().PointerUp(ChargePoint());
    Frames(1);
    EXPECT_FALSE(pc().pressing());
    EXPECT_EQ(pc().runToCast, 0);
    EXPECT_EQ(pc().HeldMissle(), nullptr);
    EXPECT_EQ(pool().missilesTaken(), 0u);
    EXPECT_EQ(pc().MisslesTaken(), 0);
    EXPECT_EQ(Played("missleLaunch"), 0);
    EXPECT_EQ(pc().water, 10);

    pc().water = 0.9f;  // shows 0
    Frames(1);
    EXPECT_EQ(pc().waterText->text, "0");
    in().PointerDown(ChargePoint());
    Seconds(1.5);
    EXPECT_FALSE(pc().pressing());
    EXPECT_EQ(pc().runToCast, 0);
    in().PointerUp(ChargePoint());
    Frames(1);
    EXPECT_EQ(pool().missilesTaken(), 0u);

    // With a little water above 1 nothing is spent and the missile has level 1.
    pc().water = 1.0f;
    in().PointerDown(ChargePoint());
    Seconds(1.5);
    ASSERT_TRUE(pc().charging());
    EXPECT_EQ(pc().water, 1.0f);
    in().PointerUp(ChargePoint());
    Frames(1);
    EXPECT_EQ(pc().HeldMissle()->Level, 1);
}

TEST_F(RunFixture, MissileBurstsOnItsFirstContactAndReturnsTwoSecondsLater) {
    StartWith(test::StraightLevel(200));
    Run();
    // A wall across the path ahead.
    GameObject& wall = scene().CreateObject("Wall");
    wall.SetPosition(pc().gameObject().position() + Vec3(0, 0, 25));
    wall.AddComponent<BoxCollider>().SetSize({20, 6, 1});
    in().PointerDown(ChargePoint());
    Seconds(1.3);
    in().PointerUp(ChargePoint());
    WaterMissle* m = pc().HeldMissle();
    ASSERT_NE(m, nullptr);
    Frames(1);
    ASSERT_TRUE(m->collider->enabled());
    ASSERT_TRUE(RunUntil([&] { return !m->collider->enabled(); }, 5));
    EXPECT_TRUE(m->rigidBody->isKinematic());
    EXPECT_NEAR(m->gameObject().position().z, wall.position().z - 0.5f, 0.5f);
    EXPECT_TRUE(m->CollisionEffect->isPlaying());
    EXPECT_FALSE(m->MissleEffect->isEmitting());
    EXPECT_FALSE(m->drop->activeSelf());
    EXPECT_EQ(Played("missleImpact"), 1);
    const Vec3 where = m->gameObject().position();
    Seconds(1.9);
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_EQ(m->gameObject().position(), where);
    Seconds(0.2);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(pool().missilesTaken(), 0u);
    EXPECT_EQ(Played("missleImpact"), 1);

    // The next charge takes the same missile, whole again.
    in().PointerDown(ChargePoint());
    Seconds(1.1);
    EXPECT_EQ(pc().HeldMissle(), m);
    EXPECT_TRUE(m->drop->activeSelf());
    EXPECT_FALSE(m->collider->enabled());
}

TEST_F(RunFixture, AMissileHeldWhenTheRunEndsStaysTaken) {
    StartWith(test::StraightLevel(200));
    Run();
    in().PointerDown(ChargePoint());
    Seconds(1.2);
    WaterMissle* m = pc().HeldMissle();
    ASSERT_NE(m, nullptr);
    GameObject& enemy = scene().CreateObject("Enemy Collider");
    enemy.SetTag("EnemyCollider");
    enemy.SetPosition(pc().gameObject().position());
    enemy.AddComponent<BoxCollider>().SetSize({8, 4, 1});
    Frames(3);
    ASSERT_EQ(pc().gameState, GameState::End);
    in().PointerUp(ChargePoint());
    Seconds(1);
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_TRUE(m->rigidBody->isKinematic());
    EXPECT_FALSE(m->collider->enabled());
    EXPECT_EQ(Played("missleLaunch"), 0);
}

// ---- aim ----

// A skeleton stands `offset` units across the lane from its centre, 40 units ahead;
// the character is steered to `lane` units across, charges for `hold` seconds and
// lets go. Whether the missile defeats it.
struct Shot {
    bool burst = false;     // the missile touched something
    bool defeated = false;  // the skeleton went down
    int level = 0;          // the missile's
};

class AimFixture : public RunFixture {
protected:

    // `fromItsEdge`: the offset is from the edge of its harmful capsule, not its middle.
    Shot Cast(float lane, float offset, double hold, int skeletonLevel, bool fromItsEdge = false) {
        LevelData level = test::StraightLevel(200);
        EnemyData skeleton;
        skeleton.at = 40.0f / 200;
        skeleton.level = skeletonLevel;
        level.enemies.push_back(skeleton);
        StartWith(level);
        Shot shot;
        Skeleton* k = scene().FindObjectOfType<Skeleton>();
        if (!k) {
            ADD_FAILURE() << "no skeleton";
            return shot;
        }
        // Across the lane: from its centre towards the rig's right edge.
        const Vec3 left = rig().left->position(), right = rig().right->position();
        const Vec3 across = glm::normalize(right - left);
        const float halfWidth = glm::length(right - left) / 2;
        const Vec3 centre = (left + right) * 0.5f;
        if (fromItsEdge) {
            const auto* capsule = dynamic_cast<const CapsuleCollider*>(k->HarmfulCollider());
            if (!capsule) {
                ADD_FAILURE() << "no capsule";
                return shot;
            }
            offset += capsule->radius() * capsule->gameObject().lossyScale().x;
        }
        Vec3 stand = k->target->position();
        stand += across * (offset - glm::dot(stand - centre, across));
        k->target->SetPosition(stand);
        Run();
        pc().water = 200;
        pc().Lambda = 0.5f + lane / (2 * halfWidth);
        Seconds(1);  // the chase settles on the lane
        EXPECT_NEAR(glm::dot(pc().gameObject().position() - centre, across), lane, 0.02f);
        EXPECT_NEAR(glm::dot(k->gameObject().position() - centre, across), offset, 0.02f);

        in().PointerDown(ChargePoint());
        RunUntil([&] { return pc().charging(); }, 2);  // the wand's swing
        Seconds(hold);
        WaterMissle* m = pc().HeldMissle();
        if (!m) {
            ADD_FAILURE() << "no missile held";
            return shot;
        }
        in().PointerUp(ChargePoint());
        Frames(1);
        shot.level = m->Level;
        // Until it bursts or is well past the skeleton.
        RunUntil([&] { return !m->collider->enabled() || m->gameObject().position().z > k->gameObject().position().z + 5; },
                 5);
        shot.burst = !m->collider->enabled();
        shot.defeated = k->IsDead();
        return shot;
    }
};

TEST_F(AimFixture, AMissileHitsASkeletonDeadAheadAcrossTheLaneAtAnyCharge) {
    struct Hold {
        double seconds;
        int level;  // the water it spends, rounded down, plus one
    };
    // Two seconds spend 20 + 40 water, a hair under 60 in sixtieths of a second.
    for (const Hold h : {Hold{0, 1}, Hold{2, 60}}) {
        for (float offset : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << "hold " << h.seconds << " s, offset " << offset);
            const Shot s = Cast(offset, offset, h.seconds, h.level);
            EXPECT_EQ(s.level, h.level);
            EXPECT_TRUE(s.burst);
            EXPECT_TRUE(s.defeated);
            rt_.reset();
        }
        // Grazing its side: the hit shape is as wide as the drop's glow, however small
        // the drop.
        {
            SCOPED_TRACE(testing::Message() << "hold " << h.seconds << " s, grazing");
            const Shot s = Cast(0, 0.15f, h.seconds, h.level, /*fromItsEdge=*/true);
            EXPECT_TRUE(s.burst);
            EXPECT_TRUE(s.defeated);
            rt_.reset();
        }
        // Two units beside the character's lane it flies past.
        for (float side : {-2.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << "hold " << h.seconds << " s, skeleton " << side << " beside");
            const Shot s = Cast(0, side, h.seconds, h.level);
            EXPECT_FALSE(s.burst);
            EXPECT_FALSE(s.defeated);
            rt_.reset();
        }
    }
}

TEST_F(AimFixture, OneLevelShortTheMissileBurstsOnTheSkeletonAndLeavesItStanding) {
    for (const int level : {1, 60}) {
        SCOPED_TRACE(level);
        const Shot s = Cast(0, 0, level == 1 ? 0 : 2, level + 1);
        EXPECT_EQ(s.level, level);
        EXPECT_TRUE(s.burst);
        EXPECT_FALSE(s.defeated);
        rt_.reset();
    }
}

// ---- gates and droplets ----

TEST_F(RunFixture, GatesAddOrMultiplyTheRoundedWaterOncePerPair) {
    struct Case {
        float lambda;
        int afterFirst, afterSecond;
    };
    // First pair: +5 on the left, x2 on the right; second: x2 left, +5 right.
    const Case cases[] = {{0.1f, 17, 34}, {0.9f, 24, 29}};
    LevelData level = test::StraightLevel(80);
    level.gates = {{0.3f, {5, false}, {2, true}}, {0.6f, {2, true}, {5, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lambda);
        StartWith(level);
        auto duos = scene().FindObjectsOfType<GateDuo>();
        ASSERT_EQ(duos.size(), 2u);
        EXPECT_EQ(duos[0]->leftGate->Text->text, "+5");
        EXPECT_EQ(duos[0]->rightGate->Text->text, "\u00D72");
        Run();
        pc().Lambda = c.lambda;
        pc().water = 12.7f;
        const float firstZ = duos[0]->gameObject().position().z;
        ASSERT_TRUE(RunUntil([&] { return Z() > firstZ + 1; }));
        EXPECT_EQ(pc().water, c.afterFirst);
        EXPECT_EQ(Probe("gates.crossed"), 1);
        EXPECT_EQ(Played("gatePass"), 1);
        // The gate that counted shrinks away with a bounce; the other keeps its size.
        Gate& counted = *(c.lambda < 0.5f ? duos[0]->leftGate : duos[0]->rightGate);
        Gate& other = *(c.lambda < 0.5f ? duos[0]->rightGate : duos[0]->leftGate);
        Seconds(1.1);
        EXPECT_EQ(counted.gameObject().localScale(), Vec3(0.1f));
        EXPECT_EQ(other.gameObject().localScale(), Vec3(1));
        pc().water += 0.9f;  // the fraction is dropped only when a gate counts
        const float secondZ = duos[1]->gameObject().position().z;
        ASSERT_TRUE(RunUntil([&] { return Z() > secondZ + 1; }));
        EXPECT_EQ(pc().water, c.afterSecond);
        EXPECT_EQ(Probe("gates.crossed"), 2);
        rt_.reset();
    }
}

TEST_F(RunFixture, GateArithmeticIsThirtyTwoBitAndNeverUndefined) {
    LevelData level = test::StraightLevel(80);
    level.gates = {{0.3f, {2, true}, {2, true}}, {0.5f, {5, false}, {5, false}}};
    StartWith(level);
    auto duos = scene().FindObjectsOfType<GateDuo>();
    ASSERT_EQ(duos.size(), 2u);
    Collider& doubles = *duos[0]->leftGate->gameObject().GetComponent<Collider>();
    Collider& adds = *duos[1]->leftGate->gameObject().GetComponent<Collider>();
    pc().water = 2e9f;
    pc().OnTrigger(doubles);
    EXPECT_EQ(pc().water, static_cast<float>(static_cast<std::int32_t>(4000000000u)));  // wraps round
    pc().water = 1e30f;  // beyond any count: taken as the largest
    pc().OnTrigger(adds);
    EXPECT_EQ(pc().water, static_cast<float>(INT32_MIN + 4));
    Frames(1);
    EXPECT_EQ(pc().waterText->text, "-2147483648");  // the nearest float
}

TEST_F(RunFixture, RightThroughTheMiddleOnlyOneGateOfThePairCounts) {
    LevelData level = test::StraightLevel(80);
    level.gates = {{0.3f, {5, false}, {3, true}}};
    StartWith(level);
    Run();
    pc().water = 10;
    GateDuo& duo = *scene().FindObjectOfType<GateDuo>();
    ASSERT_TRUE(RunUntil([&] { return Z() > duo.gameObject().position().z + 1; }));
    EXPECT_TRUE(pc().water == 15 || pc().water == 30) << pc().water;
    EXPECT_EQ(Played("gatePass"), 1);
}

TEST_F(RunFixture, DropletAddsFiveAndItsEffectReturnsToThePool) {
    LevelData level = test::StraightLevel(80);
    level.droplets = {{0.3f, {0.5f}, 0.6f, 0}, {0.3f, {0.1f, 0.9f}, 0.6f, 0}};
    StartWith(level);
    EXPECT_EQ(Probe("droplets.left"), 3);
    // Droplets leave the level's hierarchy once placed.
    for (GameObject* o : scene().FindAllWithTag("WaterDroplet")) EXPECT_EQ(o->parent(), nullptr);
    Run();
    pc().water = 10.25f;
    GameObject* drop = nullptr;
    for (GameObject* o : scene().FindAllWithTag("WaterDroplet"))
        if (std::fabs(o->position().x) < 0.1f) drop = o;
    ASSERT_NE(drop, nullptr);
    Ref<GameObject> dropRef = drop;
    Vec3 where{0};  // where it last was: the pick-up destroys it
    ASSERT_TRUE(RunUntil([&] {
        if (dropRef && !dropRef->destroyed()) where = dropRef->position();
        return !dropRef || dropRef->destroyed();
    }));
    EXPECT_EQ(pc().water, 15.25f);
    EXPECT_EQ(Played("waterCollected"), 1);
    EXPECT_EQ(pool().effectsTaken(), 1u);
    ParticleSystem* effect = nullptr;
    for (ParticleSystem* ps : scene().FindObjectsOfType<ParticleSystem>())
        if (ps->gameObject().name() == "WaterCollectedPS") effect = ps;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->gameObject().position(), where);
    EXPECT_EQ(effect->gameObject().localScale(), Vec3(3));
    EXPECT_TRUE(effect->isPlaying());
    Frames(1);
    EXPECT_EQ(Probe("droplets.left"), 2);  // the side droplets stay
    Seconds(0.9);
    EXPECT_EQ(pool().effectsTaken(), 1u);
    Seconds(0.15);
    EXPECT_EQ(pool().effectsTaken(), 0u);
    EXPECT_EQ(pc().water, 15.25f);
}

// ---- contacts and the fall ----

TEST_F(RunFixture, EnemyContactKnocksBackRaisesSinksAndRetreatsTheCamera) {
    StartWith(test::StraightLevel(200));
    Run();
    Seconds(8);  // far enough along for the rig to run back a while
    GameObject& enemy = scene().CreateObject("Enemy Collider");
    enemy.SetTag("EnemyCollider");
    enemy.SetPosition(pc().gameObject().position() + Vec3(0, 0, 4));
    enemy.AddComponent<BoxCollider>().SetSize({8, 4, 1});
    ASSERT_TRUE(RunUntil([&] { return pc().gameState == GameState::End; }, 3));
    EXPECT_EQ(Probe("phase"), "End");
    EXPECT_FALSE(pc().gameObject().GetComponent<Collider>()->enabled());
    EXPECT_EQ(body().constraints(), Freeze::Rotation);
    EXPECT_TRUE(pc().CameraMovingBackwards);
    EXPECT_EQ(rig().follower->direction(), PathFollower::Direction::Backward);
    EXPECT_TRUE(pc().gameObject().GetComponent<Animator>()->GetBool("Lost"));
    EXPECT_EQ(Played("enemyAttack"), 1);
    EXPECT_EQ(Played("lose"), 1);
    EXPECT_NEAR(glm::distance(body().velocity(), Vec3(0, 0.1f, -2)), 0, 1e-4f);

    const Vec3 at = pc().gameObject().position();
    Seconds(2);
    Vec3 d = pc().gameObject().position() - at;
    EXPECT_NEAR(d.z, -4, 0.08f);
    EXPECT_NEAR(d.y, 0.2f, 0.01f);
    EXPECT_NEAR(d.x, 0, 1e-3f);
    Seconds(2.05);
    d = pc().gameObject().position() - at;
    EXPECT_NEAR(d.z, -4, 0.08f);
    EXPECT_NEAR(d.y, 0, 0.01f);
    EXPECT_TRUE(body().isKinematic());
    const Vec3 rest = pc().gameObject().position();
    Seconds(1);
    EXPECT_EQ(pc().gameObject().position(), rest);

    // The camera point runs back between the backward edges.
    FollowerForPlayer& r = rig();
    const Vec3 expected = r.cameraLeftBackwards->position() * 0.5f + r.cameraRightBackwards->position() * 0.5f;
    EXPECT_NEAR(glm::distance(r.cameraTarget->position(), expected), 0, 1e-3f);
    const Vec3 cam = Camera::Main(scene())->gameObject().position();
    Seconds(1);
    EXPECT_LT(Camera::Main(scene())->gameObject().position().z, cam.z - 3);
    EXPECT_NEAR(glm::distance(Camera::Main(scene())->gameObject().position(), r.cameraTarget->position()), 0, 2.5f);

    // A second contact does nothing more.
    enemy.SetPosition(pc().gameObject().position());
    Frames(5);
    EXPECT_EQ(Played("enemyAttack"), 1);
}

TEST_F(RunFixture, OtherContactsAndTriggersLeaveTheRunAlone) {
    StartWith(test::StraightLevel(200));
    Run();
    GameObject& crate = scene().CreateObject("Crate");
    crate.SetTag("Enemy");  // a body, not the harmful collider
    crate.SetPosition(pc().gameObject().position() + Vec3(0, 0, 4));
    crate.AddComponent<BoxCollider>().SetSize({8, 4, 1});
    Seconds(2);
    EXPECT_EQ(pc().gameState, GameState::Active);
    EXPECT_FALSE(pc().CameraMovingBackwards);
}

TEST_F(RunFixture, EndPointWithOneWaterWinsAtOnceWithMoreStartsTheWatering) {
    struct Case {
        float water;
        GameState state;
    };
    for (const Case& c : {Case{1.0f, GameState::End}, Case{1.5f, GameState::Watering}}) {
        SCOPED_TRACE(c.water);
        StartWith(test::StraightLevel(30));
        Run();
        pc().water = c.water;
        in().PointerDown(SteerPoint());  // hovering when it arrives
        ASSERT_TRUE(RunUntil([&] { return pc().gameState != GameState::Active; }));
        EXPECT_EQ(gc().CurrentGameState, c.state);
        EXPECT_TRUE(body().isKinematic());
        EXPECT_TRUE(pc().gameObject().GetComponent<Animator>()->GetBool("WaterDance"));
        EXPECT_FALSE(pc().hoverAudioSource->isPlaying());
        const bool watering = c.state == GameState::Watering;
        EXPECT_EQ(Played("transitionToFarm"), watering ? 1 : 0);
        EXPECT_EQ(Played("win"), watering ? 0 : 1);
        EXPECT_EQ(camera().movingToWatering(), watering);
        WaterBeam& beam = *scene().FindObjectOfType<WaterBeam>(true);
        if (watering) {
            EXPECT_EQ(beam.water, 1.5f);
        }
        const Vec3 at = pc().gameObject().position();
        Seconds(1);
        EXPECT_EQ(pc().gameObject().position(), at);
        rt_.reset();
    }
}

TEST_F(RunFixture, ThePathCarriesTheCharacterUpWhereItClimbs) {
    LevelData level = test::StraightLevel();
    level.path = {{0, 0, 0}, {0, 0, 15}, {4, 2.5f, 40}, {4, 3.5f, 60}, {0, 3.5f, 80}};
    StartWith(level);
    Run();
    const Spline& spline = *rig().follower->spline;
    ASSERT_TRUE(RunUntil([&] { return rig().follower->percent() > 0.8f; }));
    const Vec3 path = spline.PointAt(rig().follower->distance());
    // One unit above the path (the character's height over its rig), give or take.
    EXPECT_NEAR(pc().gameObject().position().y, path.y + 1, 0.2f);
    ASSERT_TRUE(RunUntil([&] { return pc().gameState == GameState::Watering; }));
}

}  // namespace
}  // namespace rw
