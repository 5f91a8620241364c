#include <gtest/gtest.h>

#include "support/checks.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

using Dir = PathFollower::Direction;
using End = PathFollower::EndBehaviour;

// A path object and a follower on it.
struct PathScene {
    test::TestRuntime t;
    Spline* spline = nullptr;
    PathFollower* follower = nullptr;

    explicit PathScene(std::vector<Vec3> points, float startDistance = 0) {
        Scene& s = t.scene();
        GameObject& path = s.CreateObject("Spline");
        spline = &path.AddComponent<Spline>();
        spline->SetPoints(std::move(points));
        s.Build([&] {
            follower = &s.CreateObject("rig").AddComponent<PathFollower>();
            follower->spline = spline;
            follower->startDistance = startDistance;
            follower->follow = false;
        });
    }
    GameObject& rig() { return follower->gameObject(); }
};

const std::vector<Vec3> kStraight{{0, 0, 0}, {0, 0, 4}, {0, 0, 10}};
const std::vector<Vec3> kEll{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};

TEST(Spline, StraightPathIsMeasuredExactlyDespiteUnevenPoints) {
    PathScene p(kStraight);
    EXPECT_NEAR(p.spline->Length(), 10.0f, 1e-4f);
    for (float d : {0.0f, 1.0f, 2.5f, 4.0f, 7.25f, 10.0f}) {
        ExpectNear(p.spline->PointAt(d), {0, 0, d});
        ExpectNear(p.spline->TangentAt(d), axis::forward);
    }
    // Beyond the ends the path is clamped.
    ExpectNear(p.spline->PointAt(-3), {0, 0, 0});
    ExpectNear(p.spline->PointAt(14), {0, 0, 10});
}

TEST(Spline, CornerIsSmoothPassesThroughItsPointsAndIsEvenlyMeasured) {
    PathScene p(kEll);
    const float length = p.spline->Length();
    // Through the corner point with a smooth turn: a little longer than the legs.
    EXPECT_GT(length, 20.0f);
    EXPECT_LT(length, 21.0f);
    EXPECT_EQ(p.spline->PointAt(0), Vec3(0, 0, 0));
    EXPECT_EQ(p.spline->PointAt(length), Vec3(10, 0, 10));

    // Equal steps of distance are equal steps along the curve, the curve meets the
    // corner point, stays in its plane, and the tangent never jumps.
    const int n = 2000;
    const float step = length / n;
    float closestToCorner = 1e9f, worstStep = 0, worstTurn = 0, chordSum = 0;
    Vec3 prev = p.spline->PointAt(0), prevTangent = p.spline->TangentAt(0);
    for (int i = 1; i <= n; ++i) {
        SplinePoint s = p.spline->Evaluate(step * static_cast<float>(i));
        float chord = glm::distance(prev, s.position);
        chordSum += chord;
        worstStep = std::max(worstStep, std::fabs(chord - step));
        worstTurn = std::max(worstTurn, std::acos(std::min(1.0f, glm::dot(prevTangent, s.tangent))));
        closestToCorner = std::min(closestToCorner, glm::distance(s.position, Vec3(0, 0, 10)));
        EXPECT_NEAR(s.position.y, 0, 1e-5f);
        prev = s.position;
        prevTangent = s.tangent;
    }
    EXPECT_LT(worstStep, 1e-3f * step);        // evenly parametrised
    EXPECT_NEAR(chordSum, length, 1e-3f);      // the measured length is the curve's
    EXPECT_LT(closestToCorner, step);          // interpolates the control point
    EXPECT_LT(worstTurn, 0.01f);               // no kink anywhere (C1)
    ExpectNear(p.spline->TangentAt(0), axis::forward);
    ExpectNear(p.spline->TangentAt(length), axis::right);
}

TEST(Spline, AHintedLookUpAnswersAsASearchDoes) {
    PathScene p(kEll);
    const float length = p.spline->Length();
    std::size_t hint = 0;
    auto same = [&](float d) {
        const SplinePoint searched = p.spline->Evaluate(d);
        const SplinePoint hinted = p.spline->Evaluate(d, hint);
        EXPECT_EQ(hinted.position, searched.position) << d;
        EXPECT_EQ(hinted.tangent, searched.tangent) << d;
    };
    // Small steps both ways (the next sample, the one before, the same one), jumps
    // across the table, the ends and beyond them.
    for (float d = 0; d <= length; d += length / 997) same(d);
    for (float d = length; d >= 0; d -= length / 1499) same(d);
    for (float d : {0.0f, length, length * 0.5f, 1e-6f, length * 0.9f, -1.0f, length * 2, length * 0.1f}) same(d);
    // A hint kept from before the path changed is only a guess.
    p.spline->SetPoints({{0, 0, 0}, {0, 0, 3}});
    same(1.5f);
}

TEST(Spline, PointsAreLocalToTheSplineObject) {
    PathScene p(kStraight);
    GameObject& path = p.spline->gameObject();
    path.SetPosition({5, 0.6f, 0});
    path.SetRotation(EulerDegrees(0, 90, 0));  // the path's forward becomes world right
    ExpectNear(p.spline->PointAt(4), {9, 0.6f, 0});
    ExpectNear(p.spline->TangentAt(4), axis::right);
    EXPECT_NEAR(p.spline->Length(), 10.0f, 1e-4f);
}

TEST(Spline, AnswersAsItsWorldMatrixDoesToTheBitWhereverItsObjectIsMoved) {
    // Zeros of both signs among its points; it runs towards -z, then -x.
    PathScene p({{-0.0f, 0, -0.0f}, {-0.0f, 0, -6}, {-8, 0, -10}, {-8, 0, -16}});
    GameObject& path = p.spline->gameObject();
    GameObject& level = p.t.scene().CreateObject("Level");
    path.SetParent(&level);
    auto bits = [](Vec3 v) {
        std::array<std::uint32_t, 3> b;
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    struct Case {
        Vec3 levelAt, pathAt;
        Vec3 turn;  // degrees
    };
    // Raised or moved to positive places (+0 included), to negative ones, by a -0,
    // turned; one after another, so each answer must see its object's latest move.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},     {{0, 0.6f, 0}, {0, 0, 0}, {0, 0, 0}},
        {{5, 0.6f, 3}, {0, 0, 0}, {0, 0, 0}},  {{0, 0.6f, 0}, {1.5f, 0, 2}, {0, 0, 0}},
        {{-5, 0.6f, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {-0.0f, 0, -0.0f}, {0, 0, 0}},
        {{0, 1, 0}, {0, 0, 0}, {0, 90, 0}},    {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    std::size_t hint = 0;
    for (const Case& c : cases) {
        level.SetLocalPosition(c.levelAt);
        path.SetLocalPosition(c.pathAt);
        path.SetLocalRotation(EulerDegrees(c.turn));
        const Mat4 m = path.localToWorld();
        for (float d : {0.0f, 0.25f, 5.0f, 10.0f, 14.2f, 20.0f}) {
            const SplinePoint local = p.spline->EvaluateLocal(d);
            const Vec3 t = Vec3(m * Vec4(local.tangent, 0));
            const Vec3 position = Vec3(m * Vec4(local.position, 1)), tangent = t / glm::length(t);
            for (const SplinePoint& q : {p.spline->Evaluate(d), p.spline->Evaluate(d, hint)}) {
                EXPECT_EQ(bits(q.position), bits(position)) << c.levelAt.x << " " << c.pathAt.x << " " << d;
                EXPECT_EQ(bits(q.tangent), bits(tangent)) << c.levelAt.x << " " << c.pathAt.x << " " << d;
            }
        }
    }
}

TEST(Spline, SampleCoversThePathWithBothEnds) {
    PathScene p(kStraight);
    auto samples = p.spline->Sample(3);
    std::vector<float> distances;
    for (auto& s : samples) distances.push_back(s.distance);
    ASSERT_EQ(distances.size(), 5u);
    EXPECT_NEAR(distances[3], 9, 1e-4f);
    EXPECT_NEAR(distances[4], 10, 1e-4f);
    ExpectNear(samples[2].position, {0, 0, 6});
}

TEST(Spline, BadPointsGiveOneLineAndAnEmptyPath) {
    LogCapture log;
    PathScene p({{1, 2, 3}, {1, 2, 3}});  // one distinct point
    EXPECT_EQ(p.spline->Length(), 0);
    ExpectNear(p.spline->PointAt(5), {1, 2, 3});
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("at least 2 distinct"), std::string::npos);

    // A follower on the empty path stays put, and says nothing more each frame.
    p.follower->follow = true;
    std::size_t before = log.lines.size();
    p.t.Frames(5);
    EXPECT_EQ(log.lines.size(), before);

    p.spline->SetPoints({{0, 0, 0}, {0, NAN, 1}});
    EXPECT_EQ(p.spline->Length(), 0);
    EXPECT_NE(log.lines.back().find("not a number"), std::string::npos);
    EXPECT_TRUE(p.spline->Sample(0).empty());
}

TEST(PathFollower, StandsOnThePathFromCreationAndRunsAtItsSpeed) {
    PathScene p(kEll, 3);
    // Placed before any frame: the game reads the rig's pose right after building.
    ExpectNear(p.rig().position(), p.spline->PointAt(3));
    ExpectNear(p.rig().forward(), p.spline->TangentAt(3));
    EXPECT_LT(glm::distance(p.rig().position(), Vec3(0, 0, 3)), 0.3f);  // near the first leg

    p.follower->speed = 6;
    p.t.Frames(30);  // off: stays
    EXPECT_NEAR(p.follower->distance(), 3, 1e-6f);
    p.follower->follow = true;
    p.t.Frames(120, 1.0 / 60.0);  // 2 s at 6 units per second
    EXPECT_NEAR(p.follower->distance(), 15, 1e-3f);
    SplinePoint s = p.spline->Evaluate(p.follower->distance());
    ExpectNear(p.rig().position(), s.position);
    ExpectNear(p.rig().forward(), s.tangent);

    // Scaled time: a half time scale halves the distance covered.
    p.t.runtime.time().timeScale = 0.5f;
    p.t.Frames(60, 1.0 / 60.0);
    EXPECT_NEAR(p.follower->distance(), 18, 1e-3f);
}

TEST(PathFollower, EndsAndClipRange) {
    struct Case {
        End end;
        Dir dir;
        float clipFrom, clipTo, from, advance;
        float expect;
        Dir expectDir;
        int reversals;
    };
    const float L = 10;  // the straight path
    const Case cases[] = {
        {End::Stop, Dir::Forward, 0, L, 8, 5, 10, Dir::Forward, 0},
        {End::Loop, Dir::Forward, 0, L, 8, 5, 3, Dir::Forward, 0},
        {End::PingPong, Dir::Forward, 0, L, 8, 5, 7, Dir::Backward, 1},
        {End::Stop, Dir::Backward, 0, L, 2, 5, 0, Dir::Backward, 0},
        {End::Loop, Dir::Backward, 0, L, 2, 5, 7, Dir::Backward, 0},
        {End::PingPong, Dir::Backward, 0, L, 2, 5, 3, Dir::Forward, 1},
        // Two folds in one step: back to the same direction.
        {End::PingPong, Dir::Forward, 0, L, 2, 25, 7, Dir::Forward, 0},
        // Within a clip range, as an orc runs a stretch around its place.
        {End::Stop, Dir::Forward, 2, 8, 7, 3, 8, Dir::Forward, 0},
        {End::Loop, Dir::Forward, 2, 8, 7, 3, 4, Dir::Forward, 0},
        {End::PingPong, Dir::Forward, 2, 8, 7, 3, 6, Dir::Backward, 1},
        {End::PingPong, Dir::Backward, 2, 8, 3, 3, 4, Dir::Forward, 1},
        // A reversed range is read in order; one beyond the path is cut to it.
        {End::PingPong, Dir::Forward, 8, 2, 7, 3, 6, Dir::Backward, 1},
        {End::Stop, Dir::Forward, 5, 99, 6, 10, 10, Dir::Forward, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << static_cast<int>(c.end) << " from " << c.from << " by "
                                          << c.advance << " clip " << c.clipFrom << ".." << c.clipTo);
        PathScene p(kStraight);
        PathFollower& f = *p.follower;
        int reversals = 0;
        f.AddDirectionListener(f, [&](Dir) { ++reversals; });
        f.endBehaviour = c.end;
        f.clipStart = c.clipFrom;
        f.clipEnd = c.clipTo;
        f.SetDistance(c.from);
        f.SetDirection(c.dir);
        reversals = 0;
        f.Advance(c.advance);
        EXPECT_NEAR(f.distance(), c.expect, 1e-4f);
        EXPECT_EQ(f.direction(), c.expectDir);
        EXPECT_EQ(reversals, c.reversals);
        ExpectNear(p.rig().position(), {0, 0, c.expect});
        if (c.end == End::Stop) {
            EXPECT_TRUE(f.atEnd());
        }
    }
}

TEST(PathFollower, ClipRangeHoldsStartAndSetDistance) {
    test::TestRuntime t;
    Scene& s = t.scene();
    auto& spline = s.CreateObject("Spline").AddComponent<Spline>();
    spline.SetPoints(kStraight);
    PathFollower* f = nullptr;
    s.Build([&] {
        f = &s.CreateObject("orc follower").AddComponent<PathFollower>();
        f->spline = &spline;
        f->clipStart = 3;
        f->clipEnd = 6;
        f->startDistance = 1;  // before the range: starts at its beginning
    });
    EXPECT_NEAR(f->distance(), 3, 1e-6f);
    f->SetDistance(9);
    EXPECT_NEAR(f->distance(), 6, 1e-6f);
    f->SetPercent(0.5f);
    EXPECT_NEAR(f->distance(), 5, 1e-5f);
    EXPECT_NEAR(f->percent(), 0.5f, 1e-5f);
}

TEST(PathFollower, ReversalTurnsTheObjectSoItsMarksSwapSides) {
    PathScene p(kStraight, 5);
    // A right-hand mark travelling with the rig, like an orc's lane edge.
    GameObject& right = p.t.scene().CreateObject("right", &p.rig());
    right.SetLocalPosition({1, 0, 0});
    ExpectNear(right.position(), {1, 0, 5});

    std::vector<Dir> heard;
    p.follower->AddDirectionListener(*p.follower, [&](Dir d) { heard.push_back(d); });
    p.follower->SetDirection(Dir::Backward);
    p.follower->SetDirection(Dir::Backward);  // no change, no call
    EXPECT_EQ(heard, std::vector<Dir>{Dir::Backward});
    ExpectNear(p.rig().forward(), -axis::forward);
    ExpectNear(right.position(), {-1, 0, 5});
    ExpectNear(p.follower->travelDirection(), -axis::forward);

    // Facing the path's own forward instead keeps the marks where they were.
    p.follower->facing = PathFollower::Facing::Path;
    p.follower->Reverse();
    p.follower->Reverse();
    EXPECT_EQ(p.follower->direction(), Dir::Backward);
    ExpectNear(p.rig().forward(), axis::forward);
    ExpectNear(right.position(), {1, 0, 5});
}

TEST(PathFollower, PingPongThroughFramesReportsEachReversal) {
    PathScene p(kStraight);
    PathFollower& f = *p.follower;
    f.endBehaviour = End::PingPong;
    f.speed = 10;
    f.follow = true;
    std::vector<Dir> heard;
    f.AddDirectionListener(f, [&](Dir d) { heard.push_back(d); });
    p.t.Frames(14, 0.25);  // 3.5 s: 35 units, three turns
    EXPECT_EQ(heard, (std::vector<Dir>{Dir::Backward, Dir::Forward, Dir::Backward}));
    EXPECT_NEAR(f.distance(), 5, 1e-4f);
}

TEST(PathFollower, ListenersEndWithTheirOwner) {
    PathScene p(kStraight);
    struct Listener : Component {};
    GameObject& o = p.t.scene().CreateObject("listener");
    auto& owner = o.AddComponent<Listener>();
    int calls = 0;
    p.follower->AddDirectionListener(owner, [&](Dir) { ++calls; });
    p.follower->Reverse();
    EXPECT_EQ(calls, 1);
    p.t.scene().Destroy(o);
    p.t.Frames(1);
    p.follower->Reverse();
    EXPECT_EQ(calls, 1);
}

TEST(PathFollower, WithoutASplineItLogsOnceAndStaysPut) {
    LogCapture log;
    test::TestRuntime t;
    GameObject& o = t.scene().CreateObject("lonely");
    o.SetPosition({1, 2, 3});
    auto& f = o.AddComponent<PathFollower>();
    t.Frames(3);
    ExpectNear(o.position(), {1, 2, 3});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("has no spline"), std::string::npos);
    f.speed = -1;  // a bad speed is one more line, once
    t.Frames(3);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("speed must not be below 0"), std::string::npos);
}

}  // namespace
}  // namespace rw
