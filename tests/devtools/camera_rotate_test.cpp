// The mouse orbit camera: distance limits and smoothing, the vertical limit, the
// idle turn and what resets it, the drag zoom.
#include <gtest/gtest.h>

#include "devtools/camera_rotate_03.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

class Orbit : public ::testing::Test {
protected:
    test::TestRuntime t;
    Input* input = nullptr;
    GameObject* cam = nullptr;
    Vec2 mouse{270, 585};

    void SetUp() override { input = &t.runtime.Service<Input>(); }
    // A camera 5 in front of the origin looking at it, tilted down 20 degrees, no yaw.
    _CameraRotate_03& Make(const std::function<void(_CameraRotate_03&)>& tune = {}) {
        return t.scene().Build([&]() -> _CameraRotate_03& {
            cam = &t.scene().CreateObject("Camera");
            cam->SetRotation(EulerDegrees(20, 0, 0));
            cam->SetPosition(-cam->forward() * 5.0f);
            auto& o = cam->AddComponent<_CameraRotate_03>();
            if (tune) tune(o);
            return o;
        });
    }
    void Frame() { t.Frames(1); }
    void Drag(Vec2 by) {
        mouse += by;
        input->QueueMouseMove(mouse);
    }
    GameObject& Target() { return *t.scene().Find(_CameraRotate_03::TARGET_OBJECT_NAME); }
    float Distance() { return glm::length(cam->position() - Target().position()); }
};

TEST_F(Orbit, WithoutInputItKeepsItsDistanceAndDoesNotTurn) {
    auto& orbit = Make();
    const Quat start = cam->rotation();
    // The missing target is made in front of the camera at the average distance.
    EXPECT_NEAR(glm::length(Target().position()), 0, 1e-4);
    EXPECT_NEAR(orbit.XDeg(), 0, 1e-3);
    EXPECT_NEAR(orbit.YDeg(), 20, 1e-3);
    t.Frames(300);
    EXPECT_NEAR(Distance(), 5, 1e-4);
    EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), start)), 1, 1e-6);
    EXPECT_NEAR(orbit.XDeg(), 0, 1e-3);
}

TEST_F(Orbit, ScrollingStopsAtTheLimitsAndTheDistanceFollowsByATenthAFrame) {
    auto& orbit = Make();
    input->QueueScroll(-500);  // far out
    Frame();
    EXPECT_FLOAT_EQ(orbit.DesiredDistance(), 20);
    float before = orbit.CurrentDistance();
    EXPECT_NEAR(before, 5 + (20 - 5) * 0.1f, 1e-4);
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_NEAR(orbit.CurrentDistance() - before, (20 - before) * 0.1f, 1e-4);
        before = orbit.CurrentDistance();
    }
    t.Frames(200);
    EXPECT_NEAR(Distance(), 20, 1e-3);

    input->QueueScroll(500);  // far in
    Frame();
    EXPECT_FLOAT_EQ(orbit.DesiredDistance(), 0.6f);
    t.Frames(300);
    EXPECT_NEAR(Distance(), 0.6f, 1e-3);

    // One notch out moves the request by 8 % of itself (0.1 x 0.02 x 40).
    input->QueueScroll(-1);
    Frame();
    EXPECT_NEAR(orbit.DesiredDistance(), 0.6f * 1.08f, 1e-5);
}

TEST_F(Orbit, DraggingThePitchPastTheLimitHoldsIt) {
    auto& orbit = Make();
    input->QueueMouseButton(MouseButton::Primary, true, mouse);
    Frame();
    for (int i = 0; i < 10; ++i) {
        Drag({0, 40});  // down the screen: "Mouse Y" -4, the pitch rises by 16 a frame
        Frame();
    }
    EXPECT_FLOAT_EQ(orbit.YDeg(), 80);
    t.Frames(200);  // the rotation settles on the limit
    EXPECT_NEAR(cam->eulerAngles().x, 80, 0.05f);
    EXPECT_NEAR(Distance(), 5, 1e-3);  // still orbiting the target

    for (int i = 0; i < 20; ++i) {
        Drag({0, -60});
        Frame();
    }
    EXPECT_FLOAT_EQ(orbit.YDeg(), -80);
}

TEST_F(Orbit, IdleTurnStartsAfterTwoHundredFramesAndOrbitInputResetsIt) {
    auto& orbit = Make([](_CameraRotate_03& o) { o.rotateOnOff = 1; });
    t.Frames(200);
    EXPECT_NEAR(orbit.IdleTimer(), 1.0f, 1e-4);
    EXPECT_NEAR(orbit.XDeg(), 0, 1e-3);  // not more than 1 yet
    t.Frames(2);
    const float x = orbit.XDeg();
    EXPECT_GT(x, 0);
    Frame();
    EXPECT_NEAR(orbit.XDeg() - x, 0.6f, 1e-4);  // 200 x 0.003
    t.Frames(100);
    EXPECT_GT(cam->eulerAngles().y, 10);  // the camera does turn

    input->QueueMouseButton(MouseButton::Primary, true, mouse);
    Frame();
    EXPECT_EQ(orbit.IdleTimer(), 0);
    input->QueueMouseButton(MouseButton::Primary, false, mouse);
    Frame();
    const float held = orbit.XDeg();
    t.Frames(100);
    EXPECT_NEAR(orbit.XDeg(), held, 1e-4);  // the idle wait starts over
}

TEST_F(Orbit, MiddleDragWithAltAndControlZoomsWithoutTurning) {
    auto& orbit = Make();
    input->QueueMouseMove(mouse);  // the mouse is seen over the window first
    input->QueueKey(Key::LeftAlt, true);
    input->QueueKey(Key::LeftControl, true);
    input->QueueMouseButton(MouseButton::Middle, true, mouse);
    Frame();
    const float x = orbit.XDeg(), y = orbit.YDeg();
    Drag({30, -50});  // "Mouse Y" +5: closer by 5 x 0.02 x 40 x 0.125 = half the distance
    Frame();
    EXPECT_NEAR(orbit.DesiredDistance(), 2.5f, 1e-4);
    EXPECT_EQ(orbit.XDeg(), x);
    EXPECT_EQ(orbit.YDeg(), y);
    // Without both keys the same drag orbits instead of zooming.
    input->QueueKey(Key::LeftAlt, false);
    input->QueueMouseButton(MouseButton::Primary, true, mouse);
    Frame();
    Drag({0, -50});
    Frame();
    EXPECT_NEAR(orbit.DesiredDistance(), 2.5f, 1e-4);
    EXPECT_NE(orbit.YDeg(), y);
}

TEST_F(Orbit, AGivenTargetIsOrbitedAndNoneIsMade) {
    GameObject& target = t.scene().CreateObject("Pivot");
    target.SetPosition({3, 1, 2});
    auto& orbit = Make([&](_CameraRotate_03& o) {
        o.targetObject = &target;
        o.averageDistance = 8;
        o.targetOffset = {0, -1, 0};
    });
    Frame();
    EXPECT_EQ(t.scene().Find(_CameraRotate_03::TARGET_OBJECT_NAME), nullptr);
    // position = target - (rotation x forward x distance + offset)
    const Vec3 want = target.position() - (cam->rotation() * axis::forward * 8.0f + Vec3(0, -1, 0));
    EXPECT_NEAR(glm::length(cam->position() - want), 0, 1e-4);
    EXPECT_FLOAT_EQ(orbit.CurrentDistance(), 8);
}

}  // namespace
}  // namespace rw
