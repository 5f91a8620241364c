#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/assets.h"
#include "content/enemy_probes.h"
#include "level/level_data.h"
#include "enemies/enemy_canvas.h"
#include "enemies/enemy_world.h"
#include "platform/probes.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "support/content_files.h"

namespace rw {
namespace {

using test::EnemyWorld;
using test::ExpectNear;
using test::Record;

constexpr EnemyKind kKinds[] = {EnemyKind::Skeleton, EnemyKind::Orc, EnemyKind::Bat, EnemyKind::Dragon};

// An orc stands still here (no stretch), so every kind can be shot where it stands.
EnemyData StandingRecord(EnemyKind kind, int level) {
    EnemyData e = Record(kind, 0.3f, level, 0.5f);
    e.stretch = 0;
    return e;
}

// ---- the contact rule ----

TEST(Enemies, MissileOfTheEnemysLevelDefeatsItAndOneLevelBelowOnlyBursts) {
    for (EnemyKind kind : kKinds) {
        for (int missile : {6, 7}) {
            const std::string what = std::string(EnemyKindName(kind)) + " hit by " + std::to_string(missile);
            SCOPED_TRACE(what);
            EnemyWorld w;
            w.Build({StandingRecord(kind, 7)});
            w.Steps(10);
            EnemyBody* body = w.Find<EnemyBody>();
            ASSERT_TRUE(body) << what;
            ASSERT_EQ(body->Level, 7) << what;
            WaterMissle& m = w.FireAt(*body, missile);
            ASSERT_TRUE(w.UntilBurst(m)) << what;
            EXPECT_TRUE(m.rigidBody->isKinematic()) << what;  // the missile bursts either way
            const bool defeated = missile >= 7;
            EXPECT_EQ(body->IsDead(), defeated) << what;
            EXPECT_EQ(body->HarmfulCollider()->enabled(), !defeated) << what;
            EXPECT_EQ(body->gameObject().GetComponent<Animator>()->GetBool("Dead"), defeated) << what;
        }
    }
}

TEST(Enemies, TouchingThePlayerLetsItLoseAndRunsTheAttack) {
    for (EnemyKind kind : kKinds) {
        const std::string what = EnemyKindName(kind);
        EnemyWorld w;
        w.Build({StandingRecord(kind, 5)});
        w.Steps(5);
        EnemyBody* body = w.Find<EnemyBody>();
        Animator* animator = body->gameObject().GetComponent<Animator>();
        const Vec3 at = body->HarmfulCollider()->gameObject().position();
        GameObject* player = nullptr;
        if (kind == EnemyKind::Bat) {
            // The character waits beside the middle of the path; the bat sweeps into it.
            player = &w.Player({-2, at.y, at.z});
            player->GetComponent<RigidBody>()->SetConstraints(Freeze::All);
        } else {
            player = &w.Player(at - Vec3(0, 0, 2.5f));
            player->GetComponent<RigidBody>()->SetVelocity({0, 0, 10});
        }
        bool attacked = false;
        double attackStart = -1, attackEnd = -1;
        for (int i = 0; i < 150; ++i) {
            w.Steps(1);
            if (animator->GetBool("Attack") && attackStart < 0) attackStart = w.Now();
            if (attackStart >= 0 && !animator->GetBool("Attack") && attackEnd < 0) attackEnd = w.Now();
            attacked |= animator->GetBool("Attack");
        }
        auto* touches = player->GetComponent<test::Touches>();
        EXPECT_TRUE(touches->Touched("EnemyCollider")) << what;
        EXPECT_TRUE(attacked) << what;
        // "Attack" is true for just enough time for the animator to take the transition.
        EXPECT_NEAR(attackEnd - attackStart, EnemyBody::JUST_ENOUGHT_TIME_FOR_ANIMATOR_TRANSITION, 0.021) << what;
        EXPECT_FALSE(body->IsDead()) << what;  // the enemy never ends anything itself
    }
}

TEST(Enemies, EachTouchRunsItsOwnAttack) {
    EnemyWorld w;
    w.Build({StandingRecord(EnemyKind::Skeleton, 5)});
    w.Steps(3);
    EnemyBody* body = w.Find<EnemyBody>();
    Animator* a = body->gameObject().GetComponent<Animator>();
    Collider& player = *w.Player({5, 1, 0}).GetComponent<Collider>();
    // Two touches 0.04 s apart: "Attack" goes back to false 0.1 s after the first.
    const double first = w.Now();
    body->OnContact(player);
    EXPECT_TRUE(a->GetBool("Attack"));
    w.Steps(2);
    const double second = w.Now();
    body->OnContact(player);
    for (int i = 0; i < 20 && a->GetBool("Attack"); ++i) w.Steps(1);
    EXPECT_NEAR(w.Now() - first, 0.1, test::kStep + 1e-6);  // 0.1 s after the first touch
    EXPECT_EQ(w.scene().routineCount(), 1u);  // the second still waits out its own 0.1 s
    for (int i = 0; i < 20 && w.scene().routineCount() > 0; ++i) w.Steps(1);
    EXPECT_NEAR(w.Now() - second, 0.1, test::kStep + 1e-6);
    EXPECT_FALSE(a->GetBool("Attack"));
}

TEST(Enemies, ADefeatedEnemyIsHarmlessAndLosesItsLabel) {
    for (EnemyKind kind : kKinds) {
        const std::string what = EnemyKindName(kind);
        EnemyWorld w;
        w.Build({StandingRecord(kind, 3)});
        w.Steps(5);
        EnemyBody* body = w.Find<EnemyBody>();
        WaterMissle& m = w.FireAt(*body, 3);
        ASSERT_TRUE(w.UntilBurst(m)) << what;
        ASSERT_TRUE(body->IsDead()) << what;
        EXPECT_TRUE(body->levelText->gameObject().activeInHierarchy()) << what;
        // It begins to shrink on the frame of the defeat: the next frame shows it smaller.
        w.Steps(1);
        EXPECT_LT(body->levelText->gameObject().parent()->localScale().x, 1.0f) << what;
        // The character runs right through the body where it rests.
        const Vec3 at = body->gameObject().position() + Vec3(0, 1, 0);
        GameObject& player = w.Player(at - Vec3(0, 0, 2.5f));
        player.GetComponent<RigidBody>()->SetVelocity({0, 0, 10});
        w.Steps(30);
        EXPECT_FALSE(player.GetComponent<test::Touches>()->Touched("EnemyCollider")) << what;
        EXPECT_GT(player.position().z, at.z + 1) << what;
        EXPECT_FALSE(body->levelText->gameObject().activeInHierarchy()) << what;  // its label has shrunk away
    }
}

// ---- size and label ----

TEST(Enemies, SizeFollowsTheLevelAndTheLabelShowsIt) {
    struct Case {
        EnemyKind kind;
        int recordLevel;
        int templateLevel;  // what the template set before start-up (-1: as built)
        float scale;
    };
    const Case cases[] = {
        {EnemyKind::Skeleton, 30, -1, 1.3f},
        {EnemyKind::Skeleton, 0, -1, 1.0f},
        {EnemyKind::Orc, 100, -1, 2.0f},
        // Bats and dragons are sized by their template's own level, not the record's.
        {EnemyKind::Bat, 40, 0, 1.0f},
        {EnemyKind::Dragon, 40, 10, 1.1f},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(EnemyKindName(c.kind)) + " " + std::to_string(c.recordLevel);
        SCOPED_TRACE(what);
        EnemyWorld w;
        w.Build({StandingRecord(c.kind, c.recordLevel)});
        EnemyBody* body = w.Find<EnemyBody>();
        body->gameObject().SetLocalScale(Vec3(2.5f));  // whatever scale the template had
        if (c.templateLevel >= 0) body->Level = c.templateLevel;
        w.Steps(1);
        ExpectNear(body->gameObject().localScale(), Vec3(c.scale), 1e-6f);
        EXPECT_EQ(body->Level, c.recordLevel) << what;
        ASSERT_TRUE(body->levelText) << what;
        EXPECT_EQ(body->levelText->text, std::to_string(c.recordLevel)) << what;
    }
}

// Out of sight (here: behind the camera) a label keeps its turn, as its enemy keeps
// its pose; it faces the camera again within the few frames the enemy takes to be
// posed again. Drawn, it faces where the camera was in the frame's ticks, before the
// camera's own late move.
TEST(Enemies, TheLevelLabelFacesStraightAwayFromTheCameraWhileInSight) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Skeleton, 0.2f, 4, 0.8f), Record(EnemyKind::Bat, 0.3f, 9, 0.1f)});
    w.Steps(1);
    std::vector<EnemyCanvas*> labels = w.scene().FindObjectsOfType<EnemyCanvas>();
    ASSERT_EQ(labels.size(), 2u);
    const Vec3 between = 0.5f * (labels[0]->gameObject().position() + labels[1]->gameObject().position());
    auto facing = [&](Vec3 cam) {
        for (EnemyCanvas* label : labels) {
            GameObject& o = label->gameObject();
            ExpectNear(o.forward(), glm::normalize(o.position() - cam), 1e-4f);
            EXPECT_GT(o.up().y, 0.5f);  // upright
            EXPECT_NEAR(glm::dot(o.right(), axis::up), 0, 1e-4f);
        }
    };
    for (Vec3 cam : {Vec3(0, 7, -8), Vec3(-6, 3, 40), Vec3(5, 12, 10)}) {
        w.camera->SetPosition(cam);
        w.camera->SetForward(between - cam);
        w.Steps(7);
        w.camera->SetPosition(cam + Vec3(3, 1, 2));
        w.Draw();
        w.camera->SetPosition(cam);
        facing(cam);
        // Turned away (noticed within a few frames), then moved: the labels keep their
        // turn on their bodies.
        const Vec3 away = cam + glm::normalize(cam - between) * 10.0f;
        w.camera->SetPosition(away);
        w.camera->SetForward(cam - between);
        w.Steps(7);
        w.Draw();
        std::vector<Quat> before;
        for (EnemyCanvas* label : labels) before.push_back(label->gameObject().localRotation());
        w.camera->SetPosition(away + glm::cross(glm::normalize(cam - between), axis::up) * 6.0f);
        w.Steps(7);
        w.Draw();
        for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->gameObject().localRotation(), before[i]);
        w.camera->SetPosition(cam);
        w.camera->SetForward(between - cam);
        w.Steps(7);
        w.Draw();
        facing(cam);
    }
}

// ---- skeleton ----

TEST(Skeleton, StartsAtItsFractionBetweenTheMarksAtItsOwnHeight) {
    for (float lambda : {1.0f, 0.0f, 0.5f, 0.25f}) {
        EnemyWorld w;
        w.Build({Record(EnemyKind::Skeleton, 0.4f, 2, lambda)});
        Skeleton* k = w.Find<Skeleton>();
        GameObject& body = k->gameObject();
        const float ownHeight = body.position().y;
        w.Steps(1);
        const Vec3 expected = k->targetRight->position() * lambda + k->targetLeft->position() * (1 - lambda);
        ExpectNear(k->target->position(), expected, 1e-5f);
        EXPECT_NEAR(body.position().x, expected.x, 1e-3f);
        EXPECT_NEAR(body.position().z, expected.z, 1e-3f);
        EXPECT_NEAR(body.position().y, ownHeight, 1e-5f);
        EXPECT_EQ(body.parent(), nullptr);  // it left the level's hierarchy
        ExpectNear(body.forward(), -k->follower->gameObject().forward(), 1e-5f);
        EXPECT_FLOAT_EQ(k->lambda, lambda);
        // The follower stands where the record says, 0.4 of the way along.
        EXPECT_NEAR(k->follower->distance(), 0.4f * test::kPathLength, 1e-3f);
    }
}

TEST(Skeleton, ComesBackToItsTargetWhenPushed) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Skeleton, 0.4f, 2, 0.7f)});
    w.Steps(2);
    Skeleton* k = w.Find<Skeleton>();
    GameObject& body = k->gameObject();
    const Vec3 home = body.position();
    body.SetPosition(home + Vec3(1.5f, 0, -1));
    w.Seconds(2);
    ExpectNear(body.position(), home, 2e-3f);
    // Whatever turns it, it faces against its follower again; and when the follower
    // turns, it turns with it.
    body.SetRotation(EulerDegrees(0, 40, 0));
    w.Steps(1);
    ExpectNear(body.forward(), -k->follower->gameObject().forward(), 1e-5f);
    k->follower->gameObject().SetRotation(EulerDegrees(0, 90, 0));
    w.Steps(1);
    ExpectNear(body.forward(), {-1, 0, 0}, 1e-5f);
}

TEST(Skeleton, RestsRisesSpinningAndIsGoneSevenSecondsAfterTheHit) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Skeleton, 0.3f, 5, 0.5f)});
    w.Steps(5);
    Skeleton* k = w.Find<Skeleton>();
    Ref<GameObject> body = &k->gameObject();
    WaterMissle& m = w.FireAt(*k, 5);
    ASSERT_TRUE(w.UntilBurst(m));
    ASSERT_TRUE(k->IsDead());
    const double hit = w.Now();
    const Vec3 where = body->position();
    const Quat turned = body->rotation();
    auto* rb = body->GetComponent<RigidBody>();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), Freeze::None);

    while (w.Now() < hit + 1.95) w.Steps(1);
    EXPECT_EQ(body->position(), where);  // exactly where it was hit
    EXPECT_FALSE(k->IsAscending());
    while (w.Now() < hit + 3.0) w.Steps(1);
    EXPECT_TRUE(k->IsAscending());
    EXPECT_FALSE(rb->isKinematic());
    const float risen = body->position().y - where.y;
    // A second at 2 units/s² up from rest: about a unit (one step's slack either way).
    EXPECT_NEAR(risen, 1.0f, 0.1f);
    EXPECT_GT(std::fabs(glm::dot(rb->angularVelocity(), axis::up)), 1.5f);  // spinning about the vertical
    EXPECT_NE(body->rotation(), turned);

    while (w.Now() < hit + 6.95) w.Steps(1);
    EXPECT_TRUE(body);
    while (w.Now() < hit + 7.05) w.Steps(1);
    EXPECT_FALSE(body);  // gone
    GameObject* root = w.scene().Find("Skeleton");
    ASSERT_TRUE(root);  // the record stays with the level
    EXPECT_TRUE(root->GetComponent<Enemy>());
}

// ---- orc ----

TEST(Orc, RunsBackwardsAndMirrorsItsLaneAtEachReversal) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Orc, 0.5f, 4, 0.3f);
    e.stretch = 3;
    e.speed = 3;
    w.Build({e});
    Orc* orc = w.Find<Orc>();
    PathFollower* f = orc->follower.get();
    ASSERT_EQ(f->startDirection, PathFollower::Direction::Forward);  // the template's way
    w.Steps(1);
    EXPECT_EQ(f->direction(), PathFollower::Direction::Backward);  // read right after start-up
    EXPECT_EQ(orc->gameObject().parent(), nullptr);
    EXPECT_FLOAT_EQ(f->clipFrom(), 47);
    EXPECT_FLOAT_EQ(f->clipTo(), 53);

    auto expectAt = [&](float lambda, const char* when) {
        EXPECT_FLOAT_EQ(orc->lambda, lambda) << when;
        const Vec3 expected = orc->targetRight->position() * lambda + orc->targetLeft->position() * (1 - lambda);
        SCOPED_TRACE(when);
        ExpectNear(orc->target->position(), expected, 1e-4f);
    };
    expectAt(0.3f, "at start");
    // Its marks are laid out for its run at the character: as for every kind, a
    // fraction below a half is on the character's left.
    const float lane = orc->target->position().x;
    EXPECT_NEAR(lane, -1.0f, 1e-4f);

    // It runs at the character and faces the way it goes.
    w.Seconds(0.5f);
    EXPECT_LT(orc->gameObject().GetComponent<RigidBody>()->velocity().z, -2);
    EXPECT_LT(orc->gameObject().forward().z, -0.9f);

    std::vector<PathFollower::Direction> seen;
    f->AddDirectionListener(*orc, [&](PathFollower::Direction d) { seen.push_back(d); });
    auto untilReversal = [&](std::size_t n) {
        for (int i = 0; i < 400 && seen.size() < n; ++i) w.Steps(1);
        ASSERT_EQ(seen.size(), n);
        w.Steps(1);  // the next physics step notices it
    };
    untilReversal(1);
    expectAt(0.7f, "after the first reversal");
    EXPECT_NEAR(orc->target->position().x, lane, 1e-4f);  // the same lane, now running forwards
    w.Steps(10);
    expectAt(0.7f, "a reversal is noticed once");
    EXPECT_GT(orc->gameObject().forward().z, 0.9f);
    untilReversal(2);
    expectAt(0.3f, "after the second reversal");
    EXPECT_NEAR(orc->target->position().x, lane, 1e-4f);
    EXPECT_NEAR(orc->gameObject().position().x, lane, 0.05f);
}

TEST(Orc, KeepsItsLaneWhereverItsLevelIsMoved) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Orc, 0.5f, 4, 0.3f);
    e.stretch = 20;  // no reversal while it is watched
    e.speed = 1;
    w.Build({e});
    Orc* orc = w.Find<Orc>();
    w.Seconds(1);
    const float lane = orc->target->position().x;
    // Moved to the side (its matrix only moves), then back past the start (it does not).
    for (float side : {4.0f, -4.0f, 0.0f}) {
        w.level->SetPosition({side, 0.6f, 0});
        w.Seconds(2);
        EXPECT_NEAR(orc->target->position().x, lane + side, 1e-4f) << side;
        EXPECT_NEAR(orc->gameObject().position().x, lane + side, 0.05f) << side;
    }
}

TEST(Orc, KeepsItsFeetOnAPathThatClimbs) {
    EnemyWorld w;
    w.data.path = {{0, 0, 0}, {0, 0, 20}, {0, 3, 50}, {0, 3, 100}};
    w.spline->SetPoints(w.data.path);
    EnemyData e = Record(EnemyKind::Orc, 0.3f, 4, 0.5f);
    e.stretch = 8;
    e.speed = 3;
    w.Build({e});
    Orc* orc = w.Find<Orc>();
    Spline* path = w.spline;
    float worst = 0;
    for (int i = 0; i < 500; ++i) {  // ten seconds: up and down its stretch more than once
        w.Steps(1);
        const Vec3 p = orc->gameObject().position();
        // The path's height where the orc stands (the path runs along +z).
        float best = 1e9f, height = 0;
        for (float d = 0; d < path->Length(); d += 0.05f) {
            const Vec3 q = path->PointAt(d);
            if (std::fabs(q.z - p.z) < best) best = std::fabs(q.z - p.z), height = q.y;
        }
        if (i > 25) worst = std::max(worst, std::fabs(p.y - height));
    }
    EXPECT_LT(worst, 0.1f);
}

TEST(Orc, StopsForGoodAfterTouchingTheCharacterAndCanStillBeDefeated) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Orc, 0.5f, 4, 0.5f);
    e.stretch = 10;
    w.Build({e});
    w.Steps(5);
    Orc* orc = w.Find<Orc>();
    Ref<GameObject> body = &orc->gameObject();
    Animator* animator = body->GetComponent<Animator>();
    auto* rb = body->GetComponent<RigidBody>();
    // The character waits in its way.
    GameObject& player = w.Player(body->position() + Vec3(0, 1, -2.5f));
    player.GetComponent<RigidBody>()->SetConstraints(Freeze::All);
    for (int i = 0; i < 200 && orc->IsMoving(); ++i) w.Steps(1);
    ASSERT_FALSE(orc->IsMoving());
    EXPECT_TRUE(animator->GetBool("Attack"));
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_EQ(orc->StateName(), "stopped");
    w.Seconds(0.12f);
    EXPECT_FALSE(animator->GetBool("Attack"));

    const Vec3 where = body->position();
    const Quat facing = body->rotation();
    const float followerAt = orc->follower->distance();
    w.Seconds(1);
    EXPECT_NE(orc->follower->distance(), followerAt);  // the follower runs on
    EXPECT_EQ(body->position(), where);
    EXPECT_EQ(body->rotation(), facing);

    // A stopped orc still falls to a missile of its level.
    WaterMissle& m = w.FireAt(*orc, 4);
    m.gameObject().SetPosition(where + Vec3(1.4f, 1, 0));
    m.rigidBody->SetVelocity({-30, 0, 0});
    ASSERT_TRUE(w.UntilBurst(m));
    ASSERT_TRUE(orc->IsDead());
    const double hit = w.Now();
    while (w.Now() < hit + 1.95) w.Steps(1);
    EXPECT_EQ(body->position(), where);
    while (w.Now() < hit + 2.5) w.Steps(1);
    EXPECT_GT(body->position().y, where.y);
    EXPECT_FALSE(rb->isKinematic());
    while (w.Now() < hit + 7.05) w.Steps(1);
    EXPECT_FALSE(body);
}

// ---- bat and dragon sweeps ----

// Frames of an eighth of a second: with 0.5 sweeps a second a quarter of a sweep is
// four of them, and the sums stay exact.
constexpr double kEighth = 0.125;

TEST(Bat, SweepsWithAnEasedTimerBetweenItsMarks) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Bat, 0.3f, 3, 0);
    e.sweepSpeed = 0.5f;
    w.Build({e});
    Bat* bat = w.Find<Bat>();
    EXPECT_FLOAT_EQ(bat->lambdaChangeSpeed, 0.5f);
    const float rightward[] = {0.125f, 0.5f, 0.875f};
    const float leftward[] = {0.875f, 0.5f, 0.125f};
    for (int i = 0; i < 3; ++i) {
        w.t.Frames(4, kEighth);
        EXPECT_FLOAT_EQ(bat->lambda, rightward[i]) << "rightward " << i;
        EXPECT_TRUE(bat->DirectionRight());
    }
    w.t.Frames(4, kEighth);  // the sweep ends at the right mark after 2 s
    EXPECT_FLOAT_EQ(bat->lambda, 1);
    EXPECT_FALSE(bat->DirectionRight());
    for (int i = 0; i < 3; ++i) {
        w.t.Frames(4, kEighth);
        EXPECT_FLOAT_EQ(bat->lambda, leftward[i]) << "leftward " << i;
        const Vec3 expected = bat->targetRight->position() * bat->lambda + bat->targetLeft->position() * (1 - bat->lambda);
        ExpectNear(bat->target->position(), expected, 1e-4f);
    }
    w.t.Frames(4, kEighth);  // back at the left mark after 4 s
    EXPECT_FLOAT_EQ(bat->lambda, 0);
    EXPECT_TRUE(bat->DirectionRight());
    // It stays in the level and steers across at its own height, facing down the path.
    EXPECT_TRUE(bat->gameObject().parent());
    const float height = bat->gameObject().position().y;
    w.t.Frames(12, kEighth);
    EXPECT_FLOAT_EQ(bat->gameObject().position().y, height);
    EXPECT_GT(bat->gameObject().position().x, 0);
    ExpectNear(bat->gameObject().forward(), -bat->follower->gameObject().forward(), 1e-5f);
}

TEST(Bat, ThePhaseComesFromTheRecordAndLongFramesEndASweep) {
    {
        EnemyWorld w;
        w.Build({Record(EnemyKind::Bat, 0.3f, 3, 1)});
        Bat* bat = w.Find<Bat>();
        w.t.Frames(1, 0.01);
        EXPECT_FALSE(bat->DirectionRight());  // flipped at once
        EXPECT_FLOAT_EQ(bat->lambda, 1);      // at the right mark, sweeping left
        ExpectNear(bat->target->position(), bat->targetRight->position(), 1e-5f);
    }
    {
        EnemyWorld w;
        w.Build({Record(EnemyKind::Bat, 0.3f, 3, 0.5f)});
        Bat* bat = w.Find<Bat>();
        w.t.Frames(1, 0.01);
        EXPECT_TRUE(bat->DirectionRight());
        EXPECT_NEAR(bat->lambda, 0.5f, 0.01f);
    }
    {
        EnemyWorld w;
        w.Build({Record(EnemyKind::Bat, 0.3f, 3, 0.9f)});
        Bat* bat = w.Find<Bat>();
        w.t.Frames(1, 0.25);  // carries the timer from 0.9 past 1
        EXPECT_FLOAT_EQ(bat->Timer(), 0);
        EXPECT_FALSE(bat->DirectionRight());
        EXPECT_FLOAT_EQ(bat->lambda, 1);
        w.t.Frames(1, kEighth);  // the next sweep starts from 0, not from the excess
        EXPECT_FLOAT_EQ(bat->Timer(), 0.0625f);
        EXPECT_FLOAT_EQ(bat->lambda, 1 - 2 * 0.0625f * 0.0625f);
    }
}

TEST(Dragon, SweepsUpAndDownOverItsFoundation) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Dragon, 0.5f, 8, 0);
    e.sweepSpeed = 0.5f;
    w.Build({e});
    Dragon* d = w.Find<Dragon>();
    EXPECT_FLOAT_EQ(d->sigmaChangeSpeed, 0.5f);
    const float up[] = {0.125f, 0.5f, 0.875f};
    for (int i = 0; i < 3; ++i) {
        w.t.Frames(4, kEighth);
        EXPECT_FLOAT_EQ(d->sigma, up[i]) << i;
        const Vec3 expected = d->targetTop->position() * d->sigma + d->targetBottom->position() * (1 - d->sigma);
        ExpectNear(d->target->position(), expected, 1e-4f);
    }
    w.t.Frames(4, kEighth);  // bottom to top in 2 s
    EXPECT_FLOAT_EQ(d->sigma, 1);
    EXPECT_FALSE(d->DirectionUp());
    for (float down : {0.875f, 0.5f, 0.125f}) {
        w.t.Frames(4, kEighth);
        EXPECT_FLOAT_EQ(d->sigma, down);
    }
    w.t.Frames(4, kEighth);  // and back in another 2
    EXPECT_FLOAT_EQ(d->sigma, 0);
    // It hovers over the foundation, following its target up and down.
    const Vec3 base = d->foundation->position();
    EXPECT_NEAR(d->gameObject().position().x, base.x, 0.01f);
    EXPECT_NEAR(d->gameObject().position().z, base.z, 0.01f);
    EXPECT_TRUE(d->gameObject().parent());
    ExpectNear(d->gameObject().forward(), -d->follower->gameObject().forward(), 1e-5f);
}

TEST(Dragon, TheRecordPlacesTheFoundationAndStartsTheSweep) {
    EnemyWorld w;
    EnemyData e = Record(EnemyKind::Dragon, 0.5f, 8, 0.25f);
    w.Build({e});
    Dragon* d = w.Find<Dragon>();
    w.t.Frames(1, 0.01);
    const Vec3 expected = d->borderLeft->position() * 0.25f + d->borderRight->position() * 0.75f;
    ExpectNear(d->foundation->position(), expected, 1e-5f);
    EXPECT_GT(expected.x, 0);  // nearer the right border
    EXPECT_TRUE(d->DirectionUp());
    EXPECT_GT(d->sigma, 0.125f);
    EXPECT_LT(d->sigma, 0.14f);
}

TEST(Dragon, SteersStraightAtItsTargetIncludingUpAndDown) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Dragon, 0.5f, 8, 0.5f)});
    w.Steps(3);
    Dragon* d = w.Find<Dragon>();
    d->gameObject().SetPosition(d->target->position() + Vec3(0, 0.5f, 0));
    d->PhysicsStep();
    ExpectNear(d->gameObject().GetComponent<RigidBody>()->velocity(), {0, -2.5f, 0}, 1e-4f);
}

TEST(Dragon, GlidesToItsMarkWhenDefeatedThenRisesAndIsGone) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Dragon, 0.4f, 8, 0.5f)});
    w.Steps(10);
    Dragon* d = w.Find<Dragon>();
    Ref<GameObject> body = &d->gameObject();
    auto* rb = body->GetComponent<RigidBody>();
    WaterMissle& m = w.FireAt(*d, 9);
    ASSERT_TRUE(w.UntilBurst(m));
    ASSERT_TRUE(d->IsDead());
    const double hit = w.Now();
    EXPECT_FALSE(rb->isKinematic());  // it keeps flying
    EXPECT_FALSE(d->HarmfulCollider()->enabled());
    const Vec3 mark = d->targetDead->position();
    const float start = glm::distance(body->position(), mark);
    ASSERT_GT(start, 3);
    w.Seconds(0.3f);
    EXPECT_LT(glm::distance(body->position(), mark), start * 0.5f);
    while (w.Now() < hit + 1.95) w.Steps(1);
    EXPECT_LT(glm::distance(body->position(), mark), 0.01f);  // arrived, gliding
    EXPECT_FALSE(d->IsAscending());
    while (w.Now() < hit + 3.0) w.Steps(1);
    EXPECT_TRUE(d->IsAscending());
    EXPECT_GT(body->position().y, mark.y + 0.5f);
    EXPECT_GT(std::fabs(glm::dot(rb->angularVelocity(), axis::up)), 1.5f);
    while (w.Now() < hit + 6.95) w.Steps(1);
    EXPECT_TRUE(body);
    while (w.Now() < hit + 7.05) w.Steps(1);
    EXPECT_FALSE(body);
    EXPECT_TRUE(w.scene().Find("Dragon"));
}

// ---- the templates ----

TEST(EnemyTemplates, EveryRecordIsBuiltWhereItSaysWithItsKindsData) {
    EnemyWorld w;
    EnemyData orc = Record(EnemyKind::Orc, 0.6f, 11, 0.2f);
    orc.stretch = 5;
    orc.speed = 2.5f;
    EnemyData bat = Record(EnemyKind::Bat, 0.7f, 12, 0.4f);
    bat.sweepSpeed = 0.8f;
    EnemyData dragon = Record(EnemyKind::Dragon, 0.8f, 13, 0.6f);
    dragon.sweepSpeed = 0.3f;
    w.Build({Record(EnemyKind::Skeleton, 0.25f, 10, 0.9f), orc, bat, dragon});
    const std::vector<Enemy*> records = w.scene().FindObjectsOfType<Enemy>();
    ASSERT_EQ(records.size(), 4u);
    const float at[] = {0.25f, 0.6f, 0.7f, 0.8f};
    const float lambdas[] = {0.9f, 0.2f, 0.4f, 0.6f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i]->gameObject().parent(), w.level);
        EXPECT_EQ(records[i]->Level, 10 + static_cast<int>(i));
        EXPECT_FLOAT_EQ(records[i]->StartLambda, lambdas[i]);
        auto* f = records[i]->gameObject().GetComponent<PathFollower>();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->spline.get(), w.spline);
        EXPECT_FLOAT_EQ(f->startDistance, at[i] * test::kPathLength);
    }
    w.Steps(1);
    const std::vector<EnemyBody*> bodies = w.scene().FindObjectsOfType<EnemyBody>();
    ASSERT_EQ(bodies.size(), 4u);
    const char* kinds[] = {"skeleton", "orc", "bat", "dragon"};
    for (std::size_t i = 0; i < 4; ++i) {
        EnemyBody* b = bodies[i];
        GameObject& o = b->gameObject();
        EXPECT_STREQ(b->KindName(), kinds[i]);
        EXPECT_EQ(o.tag(), "Enemy");
        EXPECT_NEAR(o.position().z, at[i] * test::kPathLength, 0.3f) << kinds[i];
        ASSERT_TRUE(b->HarmfulCollider()) << kinds[i];
        EXPECT_EQ(b->HarmfulCollider()->tag(), "EnemyCollider");
        EXPECT_NE(&b->HarmfulCollider()->gameObject(), &o);
        EXPECT_FALSE(b->HarmfulCollider()->isTrigger());
        auto* rb = o.GetComponent<RigidBody>();
        ASSERT_TRUE(rb);
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_FALSE(rb->useGravity());
        // The animator knows both flags.
        auto* a = o.GetComponent<Animator>();
        ASSERT_TRUE(a);
        for (const char* flag : {"Dead", "Attack"}) {
            a->SetBool(flag, true);
            EXPECT_TRUE(a->GetBool(flag)) << kinds[i] << " " << flag;
            a->SetBool(flag, false);
        }
        // The label: a world-space canvas with its own facing, above the body.
        ASSERT_TRUE(b->levelText);
        EXPECT_TRUE(b->levelText->bold);
        Canvas* canvas = Canvas::RootOf(b->levelText->gameObject());
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->renderMode, Canvas::RenderMode::WorldSpace);
        EXPECT_TRUE(canvas->gameObject().GetComponent<EnemyCanvas>());
        EXPECT_TRUE(canvas->gameObject().IsDescendantOf(o));
        EXPECT_GT(canvas->gameObject().position().y, b->HarmfulCollider()->gameObject().position().y + 0.5f);
    }
    auto* orcFollower = static_cast<Orc*>(bodies[1])->follower.get();
    EXPECT_TRUE(orcFollower->follow);
    EXPECT_FLOAT_EQ(orcFollower->speed, 2.5f);
    EXPECT_EQ(orcFollower->endBehaviour, PathFollower::EndBehaviour::PingPong);
    EXPECT_FLOAT_EQ(orcFollower->clipFrom(), 55);
    EXPECT_FLOAT_EQ(orcFollower->clipTo(), 65);
    EXPECT_FLOAT_EQ(static_cast<Bat*>(bodies[2])->lambdaChangeSpeed, 0.8f);
    EXPECT_FLOAT_EQ(static_cast<Dragon*>(bodies[3])->sigmaChangeSpeed, 0.3f);
    // Only the orc's follower runs.
    for (std::size_t i : {0u, 2u, 3u}) EXPECT_FALSE(bodies[i]->follower->follow);
}

TEST(EnemyTemplates, OnlyEnemiesInViewArePosedAndTheRestKeepTheirFlags) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Skeleton, 0.3f, 2, 0.5f), Record(EnemyKind::Bat, 0.95f, 2, 0.5f)});
    w.Steps(10);
    Animator* nearOne = w.Find<Skeleton>()->gameObject().GetComponent<Animator>();
    Animator* farOne = w.Find<Bat>()->gameObject().GetComponent<Animator>();
    EXPECT_TRUE(nearOne->enabled());  // 30 units ahead of the camera
    EXPECT_FALSE(farOne->enabled());  // 95 units ahead: too far to see it move
    // Past it, the camera no longer sees the skeleton; its flags still take.
    w.camera->SetPosition({0, 7, 60});
    w.Steps(10);
    EXPECT_FALSE(nearOne->enabled());
    EXPECT_TRUE(farOne->enabled());
    nearOne->SetBool("Dead", true);
    w.Steps(30);
    EXPECT_EQ(nearOne->currentState(), "Idle");  // not evaluated while unseen
    // Back in view it shows the state its flags call for at once, not a fade.
    w.camera->SetPosition({0, 7, 20});
    for (int i = 0; i < 10 && !nearOne->enabled(); ++i) w.Steps(1);
    ASSERT_TRUE(nearOne->enabled());
    EXPECT_EQ(nearOne->currentState(), "Dead");
    EXPECT_FALSE(nearOne->inTransition());
}

// An enemy looks on every sixth frame it is live; taken out of the scene and back, it
// goes on counting where it left off.
TEST(EnemyTemplates, AnEnemyLooksEverySixthFrameAndKeepsItsCountWhileAway) {
    EnemyWorld w;
    w.Build({Record(EnemyKind::Skeleton, 0.3f, 2, 0.5f)});
    w.Steps(1);  // the first frame looks
    GameObject& enemy = w.Find<Skeleton>()->gameObject();
    Animator* a = enemy.GetComponent<Animator>();
    ASSERT_TRUE(a->enabled());
    w.camera->SetPosition({0, 7, 60});  // past it
    w.Steps(5);
    EXPECT_TRUE(a->enabled());
    w.Steps(1);
    EXPECT_FALSE(a->enabled());
    w.camera->SetPosition({0, 7, -8});
    w.Steps(2);  // four frames to its next look
    enemy.SetActive(false);
    w.Steps(10);
    enemy.SetActive(true);
    w.Steps(3);
    EXPECT_FALSE(a->enabled());
    w.Steps(1);
    EXPECT_TRUE(a->enabled());
}

TEST(EnemyTemplates, HeightsMeetOrMissTheCharacterAsDesigned) {
    // The character's capsule spans about 0.2 to 1.8 above the path.
    EnemyWorld w;
    w.Build({StandingRecord(EnemyKind::Bat, 3), Record(EnemyKind::Dragon, 0.6f, 3, 0)});
    w.Steps(1);
    Bat* bat = w.Find<Bat>();
    const float batHeight = bat->HarmfulCollider()->gameObject().position().y - test::kLevelHeight;
    EXPECT_GT(batHeight, 0.7f);
    EXPECT_LT(batHeight, 1.5f);
    Dragon* d = w.Find<Dragon>();
    auto* hit = static_cast<SphereCollider*>(d->HarmfulCollider());
    const float radius = hit->radius() * d->gameObject().localScale().x;
    const float bottom = d->targetBottom->position().y - test::kLevelHeight;
    const float top = d->targetTop->position().y - test::kLevelHeight;
    EXPECT_LT(bottom - radius, 1.8f);  // in the way at the bottom of its sweep
    EXPECT_GT(top - radius, 1.8f);     // clear of it at the top
}

// ---- probes ----

TEST(EnemyProbes, CountAndListTheEnemies) {
    EnemyWorld w;
    content::RegisterEnemyProbes(w.t.runtime);
    Probes& p = w.t.runtime.Service<Probes>();
    w.Build({StandingRecord(EnemyKind::Skeleton, 2), Record(EnemyKind::Bat, 0.6f, 9, 0.5f)});
    w.Steps(2);
    EXPECT_EQ(*p.Get("enemies.alive"), 2);
    EXPECT_EQ(*p.Get("enemies.dead"), 0);
    WaterMissle& m = w.FireAt(*w.Find<Skeleton>(), 2);
    ASSERT_TRUE(w.UntilBurst(m));
    EXPECT_EQ(*p.Get("enemies.alive"), 1);
    EXPECT_EQ(*p.Get("enemies.dead"), 1);
    nlohmann::json list = *p.Get("enemies.list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["kind"], "skeleton");
    EXPECT_EQ(list[0]["level"], 2);
    EXPECT_EQ(list[0]["state"], "dead");
    EXPECT_EQ(list[1]["kind"], "bat");
    EXPECT_EQ(list[1]["state"], "alive");
    ASSERT_EQ(list[1]["position"].size(), 3u);
    EXPECT_NEAR(list[1]["position"][2].get<float>(), 60, 0.01f);
    w.Seconds(2.5f);
    EXPECT_EQ((*p.Get("enemies.list"))[0]["state"], "ascending");
    w.Seconds(5);  // gone; still counted as defeated
    EXPECT_EQ(p.Get("enemies.list")->size(), 1u);
    EXPECT_EQ(*p.Get("enemies.dead"), 1);
}

// ---- the level files ----

TEST(EnemyLevels, TheShowcaseLevelsMeetEveryKindFairly) {
    for (int i = 0; i < 3; ++i) {
        const std::string name = test::LevelFile(i, "levels/showcase", "showcase");
        const LevelData l = test::LoadContentLevel(name);
        float length = 0;  // the curve is a little longer than its control polygon
        for (std::size_t k = 1; k < l.path.size(); ++k) length += glm::distance(l.path[k - 1], l.path[k]);
        std::set<EnemyKind> kinds;
        for (const EnemyData& e : l.enemies) {
            kinds.insert(e.kind);
            EXPECT_GE(e.at, 0.2f) << name;  // not on top of the start or the end
            EXPECT_LE(e.at, 0.9f) << name;
            // Clear of every gate pair, which spans the whole path: an orc all along its run.
            const float reach = (e.kind == EnemyKind::Orc ? e.stretch : 0) + 2.5f;
            for (const GatePairData& g : l.gates)
                EXPECT_GT(std::fabs(g.at - e.at) * length, reach) << name << " " << EnemyKindName(e.kind);
        }
        EXPECT_EQ(kinds.size(), 4u) << name;
    }
}

}  // namespace
}  // namespace rw
