#include <gtest/gtest.h>

#include "support/checks.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

TEST(Math, EulerAnglesRoundTripAndAxes) {
    // Yaw of 90 degrees turns forward to the right; pitch of 90 turns it down.
    ExpectNear(EulerDegrees(0, 90, 0) * axis::forward, axis::right);
    ExpectNear(EulerDegrees(90, 0, 0) * axis::forward, -axis::up);
    for (Vec3 e : {Vec3(30, 45, 10), Vec3(20, 300, 0), Vec3(60, 359, 5), Vec3(350, 10, 20)}) {
        ExpectNear(ToEulerDegrees(EulerDegrees(e)), e, 1e-2f);
    }
}

TEST(Math, LookRotationFacesTheDirection) {
    Vec3 dir = glm::normalize(Vec3(1, 0.5f, -2));
    Quat q = LookRotation(dir);
    ExpectNear(q * axis::forward, dir);
    EXPECT_NEAR((q * axis::right).y, 0, 1e-5);  // no roll
    ExpectNear(LookRotation(axis::up) * axis::forward, axis::up);  // degenerate up
}

TEST(Math, AMatrixThatOnlyMovesGivesItsProductsAsSumsToTheBit) {
    auto bits = [](const auto& v) {
        std::array<std::uint32_t, sizeof v / 4> b;
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    auto moved = [](Vec3 t) { return TRS(t, kIdentity, Vec3(1)); };
    struct Case {
        Mat4 m;
        bool movesOnly;
    };
    Mat4 negativeZero = moved({0, 1, 0});
    negativeZero[3][2] = -0.0f;
    const Case cases[] = {
        {Mat4(1), true},
        {moved({0, 0.6f, 0}), true},
        {moved({3, 0.6f, 2.5f}), true},
        {negativeZero, false},  // a -0 part of the translation would leave a -0 standing
        {moved({-3, 0.6f, 0}), false},
        {TRS({0, 1, 0}, EulerDegrees(0, 90, 0), Vec3(1)), false},
        {TRS({0, 1, 0}, kIdentity, Vec3(2)), false},
        {moved({0, INFINITY, 0}), false},
    };
    // Zeros of both signs, small and large parts.
    const Vec3 vectors[] = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {-0.0f, 2, -0.0f}, {1e-30f, -3, 0.25f}, {-7, 1e6f, -0.0f}};
    const Mat4 locals[] = {TRS({-0.0f, 0, 3}, kIdentity, Vec3(1)), TRS({1, -2, 0}, EulerDegrees(10, 200, 5), Vec3(0.5f)),
                           TRS({-0.0f, -0.0f, -0.0f}, LookRotation({-1, 0, -0.0f}), Vec3(1, 2, 3))};
    for (const Case& c : cases) {
        EXPECT_EQ(MovesOnly(c.m), c.movesOnly) << c.m[3].x << " " << c.m[3].y << " " << c.m[3].z;
        if (!c.movesOnly) continue;
        const Vec3 t(c.m[3]);
        for (Vec3 v : vectors) {
            EXPECT_EQ(bits(v + t), bits(Vec3(c.m * Vec4(v, 1))));
            EXPECT_EQ(bits(v + 0.0f), bits(Vec3(c.m * Vec4(v, 0))));
        }
        for (const Mat4& n : locals) {
            const Mat4 sums(n[0] + 0.0f, n[1] + 0.0f, n[2] + 0.0f, n[3] + Vec4(t, 0));
            EXPECT_EQ(bits(sums), bits(c.m * n));
        }
    }
}

// The quick compare of turns answers as == does, part by part, in every lane.
TEST(Math, SameTurnIsEqualityOfEveryPart) {
    const float nan = std::nanf("");
    const Quat q{0.5f, -0.5f, 0.25f, 0.75f};
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        Quat other = q, zero = kIdentity, signedZero = kIdentity, withNan = q;
        other[lane] += 1e-7f;
        zero[lane] = 0.0f;
        signedZero[lane] = -0.0f;
        withNan[lane] = nan;
        EXPECT_TRUE(SameTurn(q, q));
        EXPECT_FALSE(SameTurn(q, other));
        EXPECT_TRUE(SameTurn(zero, signedZero));  // +0 and -0 are equal floats
        EXPECT_FALSE(SameTurn(withNan, withNan));  // a NaN equals nothing
        EXPECT_EQ(SameTurn(q, other), q == other);
    }
}

TEST(Transform, HierarchyAndDetachKeepsWorldPose) {
    test::TestRuntime t;
    Scene& s = t.scene();
    GameObject& parent = s.CreateObject("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(EulerDegrees(0, 90, 0));
    parent.SetLocalScale(Vec3(2));
    GameObject& child = s.CreateObject("child", &parent);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), axis::right);
    ExpectNear(child.lossyScale(), Vec3(2));

    child.SetPosition({0, 5, 0});
    ExpectNear(child.position(), {0, 5, 0});
    child.SetParent(nullptr);  // detach: the world pose stays
    ExpectNear(child.position(), {0, 5, 0});
    ExpectNear(child.forward(), axis::right);
    ExpectNear(child.localScale(), Vec3(2));
    EXPECT_TRUE(parent.children().empty());

    child.SetParent(&parent);
    ExpectNear(child.position(), {0, 5, 0});
    parent.SetPosition({0, 0, 0});
    ExpectNear(child.position(), {-10, 5, 0});
}

// The world pose is worked out lazily, part by part, and parts are kept between
// changes: after each change below, the parts read (in that order, which decides
// what is composed and what is kept) are what the local poses down the chain make.
TEST(Transform, KeptPartsFollowEveryChangeUpTheChain) {
    test::TestRuntime t;
    Scene& s = t.scene();
    GameObject& root = s.CreateObject("root");
    GameObject& mid = s.CreateObject("mid", &root);
    GameObject& leaf = s.CreateObject("leaf", &mid);
    GameObject* chain[] = {&root, &mid, &leaf};
    root.SetLocalPosition({1, 2, 3});
    root.SetLocalRotation(EulerDegrees(0, 30, 0));
    mid.SetLocalPosition({0, 1, 0});
    mid.SetLocalScale(Vec3(2));
    leaf.SetLocalPosition({0, 0, 1});
    leaf.SetLocalRotation(EulerDegrees(10, 0, 0));

    enum class Op { Position, LocalPosition, Rotation, LocalRotation, LocalScale };
    struct Step {
        int who;
        Op op;
        Vec3 v;
        const char* reads;  // pairs: object (r, m, l) and part (p, r, s)
    };
    const Step steps[] = {
        {2, Op::LocalPosition, {0, 0, 2}, "lp lr ls"},       // leaf alone, its parent composed on the way
        {1, Op::Position, {4, 0, 0}, "lr lp mr mp"},         // a kept rotation under a moved parent
        {1, Op::Position, {5, 0, 0}, "mr mp"},               // moved again, its own rotation kept
        {0, Op::Rotation, {0, 90, 0}, "mr lr lp"},           // the kept rotation must not outlive the turn
        {2, Op::Position, {0, 3, 0}, "lp lp lr"},
        {0, Op::LocalPosition, {-1, 0, 0}, "lp"},            // a kept position under a moved root
        {1, Op::LocalScale, {1, 3, 1}, "ls mp ls lp"},
        {1, Op::Rotation, {0, 0, 45}, "lr mr"},
        {2, Op::LocalRotation, {0, 20, 0}, "lr mp lp"},
        {0, Op::LocalScale, {2, 2, 2}, "ms ls lp mp rp"},
    };
    auto reference = [&](int i, char part) {
        Mat4 m(1);
        Quat r = kIdentity;
        Vec3 sc(1);
        for (int k = 0; k <= i; ++k) {
            m = m * TRS(chain[k]->localPosition(), chain[k]->localRotation(), chain[k]->localScale());
            r = r * chain[k]->localRotation();
            sc = sc * chain[k]->localScale();
        }
        if (part == 'p') return Vec3(m[3]);
        if (part == 's') return sc;
        return r * axis::forward;
    };
    for (const Step& st : steps) {
        GameObject& o = *chain[st.who];
        switch (st.op) {
            case Op::Position: o.SetPosition(st.v); break;
            case Op::LocalPosition: o.SetLocalPosition(st.v); break;
            case Op::Rotation: o.SetRotation(EulerDegrees(st.v)); break;
            case Op::LocalRotation: o.SetLocalRotation(EulerDegrees(st.v)); break;
            case Op::LocalScale: o.SetLocalScale(st.v); break;
        }
        const std::string reads = st.reads;
        for (std::size_t k = 0; k + 1 < reads.size(); k += 3) {
            const int i = reads[k] == 'r' ? 0 : reads[k] == 'm' ? 1 : 2;
            const char part = reads[k + 1];
            const GameObject& x = *chain[i];
            const Vec3 got = part == 'p' ? x.position() : part == 's' ? x.lossyScale() : x.forward();
            SCOPED_TRACE(std::string(reads, k, 2) + " after a change of " + o.name());
            ExpectNear(got, reference(i, part));
        }
    }
}

TEST(Random, SeededRangesRepeat) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(3, 7);
        EXPECT_EQ(x, b.Range(3, 7));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 7);
        float f = a.Range(20.0f, 60.0f);
        EXPECT_EQ(f, b.Range(20.0f, 60.0f));
        EXPECT_GE(f, 20.0f);
        EXPECT_LE(f, 60.0f);
    }
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace rw

#include "platform/camera.h"

namespace rw {
namespace {

TEST(Camera, ScreenRaysAndProjectionAgree) {
    test::TestRuntime t;
    GameObject& o = t.scene().CreateObject("cam");
    o.SetTag(Camera::MAIN_CAMERA_TAG);
    o.SetPosition({0, 5, -10});
    o.LookAt({0, 0, 0});
    Camera& cam = o.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(t.scene()), &cam);
    Ray centre = cam.ScreenPointToRay({270, 585}, 540, 1170);
    ExpectNear(centre.direction, glm::normalize(Vec3(0, -5, 10)));
    // A world point projects to a pixel whose ray passes through it.
    Vec3 p{2, 1, 3};
    Vec3 px = cam.WorldToScreenPoint(p, 540, 1170);
    Ray r = cam.ScreenPointToRay({px.x, px.y}, 540, 1170);
    Vec3 toP = glm::normalize(p - r.origin);
    ExpectNear(r.direction, toP);
    // The right half of the screen looks to the right.
    EXPECT_GT(cam.ScreenPointToRay({500, 585}, 540, 1170).direction.x, 0);
    EXPECT_GT(cam.ScreenPointToRay({270, 100}, 540, 1170).direction.y, centre.direction.y);
    // The same through the GL matrices.
    Vec4 clip = cam.Projection(540, 1170) * cam.View() * Vec4(p, 1);
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 540, px.x, 0.05);
    EXPECT_NEAR((1 - clip.y / clip.w) * 0.5f * 1170, px.y, 0.05);
}

}  // namespace
}  // namespace rw
