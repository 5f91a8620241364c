#include <gtest/gtest.h>

#include "support/checks.h"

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
