// The camera controller on a small scene: the camera point between the edges, the
// heading and tilt, the smoothing, and the watering move with its snap.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "player/camera_controller.h"
#include "player/follower_for_player.h"
#include "player/player_controller.h"
#include "support/checks.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

TEST(SmoothDamp, ClosedFormSpringThatNeverOvershoots) {
    Vec3 v{0};
    const float T = 0.5f, dt = 0.1f;
    Vec3 p = SmoothDamp({10, 0, 0}, {0, 0, 0}, v, T, dt);
    // By hand: omega 4, x 0.4, k = 1 / (1 + 0.4 + 0.0768 + 0.01504).
    const float k = 1 / (1 + 0.4f + 0.48f * 0.16f + 0.235f * 0.064f);
    const float temp = (0 + 4 * 10) * dt;
    EXPECT_NEAR(p.x, (10 + temp) * k, 1e-5f);
    EXPECT_NEAR(v.x, (0 - 4 * temp) * k, 1e-5f);
    // A step that would carry it past the goal stops on the goal, at rest.
    Vec3 w{-50, 0, 0};
    p = SmoothDamp({1, 0, 0}, {0, 0, 0}, w, 1.0f, 0.1f);
    EXPECT_EQ(p, Vec3(0));
    EXPECT_EQ(w, Vec3(0));
}

struct CameraScene {
    test::TestRuntime t;
    CameraController* cc = nullptr;
    PlayerController* pc = nullptr;
    FollowerForPlayer* rig = nullptr;
    GameObject* cam = nullptr;

    GameObject& Point(const char* name, Vec3 p) {
        GameObject& o = t.scene().CreateObject(name);
        o.SetPosition(p);
        return o;
    }
    CameraScene() {
        t.scene().Build([&] {
            cam = &t.scene().CreateObject("Main Camera");
            cam->SetTag(Camera::MAIN_CAMERA_TAG);
            cam->AddComponent<Camera>();
            cc = &cam->AddComponent<CameraController>();
            cc->normalRotation = EulerDegrees(20, 0, 0);
            cc->wateringRotation = EulerDegrees(60, 0, 0);
            GameObject& rigObject = t.scene().CreateObject("Rig");
            rig = &rigObject.AddComponent<FollowerForPlayer>();
            rig->cameraTarget = &Point("CameraTarget", {0, 0, 0});
            rig->cameraLeft = &Point("CameraLeft", {-2, 5, -7});
            rig->cameraRight = &Point("CameraRight", {2, 5, -7});
            rig->cameraLeftBackwards = &Point("CameraLeftBackwards", {-3, 8, -12});
            rig->cameraRightBackwards = &Point("CameraRightBackwards", {3, 8, -12});
            GameObject& character = t.scene().CreateObject("Character");
            character.SetForward({1, 0, 1});
            pc = &character.AddComponent<PlayerController>();
            return 0;
        });
        cc->SetMode(true, nullptr, pc, rig);
    }
};

TEST(CameraController, FollowsTheCameraPointBetweenTheEdgesWithTheHeadingAndTilt) {
    struct Case {
        float lambda;
        bool backwards;
        Vec3 point;
    };
    const Case cases[] = {{0, false, {-2, 5, -7}}, {1, false, {2, 5, -7}}, {0.25f, false, {-1, 5, -7}},
                          {0, true, {-3, 8, -12}}, {1, true, {3, 8, -12}}};
    for (const Case& c : cases) {
        CameraScene s;
        s.pc->Lambda = c.lambda;
        s.pc->CameraMovingBackwards = c.backwards;
        s.t.Frames(1);
        test::ExpectNear(s.rig->cameraTarget->position(), c.point);
        const Quat expected = LookRotation({1, 0, 1}) * EulerDegrees(20, 0, 0);
        EXPECT_GT(std::fabs(glm::dot(s.cam->rotation(), expected)), 0.99999f);
        // It glides there: part of the way in a frame, all of it in a few seconds.
        const float d = glm::distance(s.cam->position(), c.point);
        EXPECT_GT(d, 0.1f);
        EXPECT_LT(d, glm::length(c.point));
        s.t.Frames(300);
        test::ExpectNear(s.cam->position(), c.point, 0.01f);
    }
}

TEST(CameraController, SwitchingToTheBackwardEdgesGlidesWithoutAJump) {
    CameraScene s;
    s.t.Frames(300);
    const Vec3 before = s.cam->position();
    s.pc->CameraMovingBackwards = true;
    s.t.Frames(1);
    test::ExpectNear(s.rig->cameraTarget->position(), {0, 8, -12});
    EXPECT_LT(glm::distance(s.cam->position(), before), 0.2f);
    EXPECT_GT(glm::distance(s.cam->position(), before), 0);
}

TEST(CameraController, WateringMoveSnapsOnlyAfterItsTimeAndThenStaysPut) {
    CameraScene s;
    GameObject& farmPoint = s.Point("FarmCamera", {0, 13, -40});
    // Already there: still no snap before moveTime has passed.
    s.cam->SetPositionAndRotation(farmPoint.position(), EulerDegrees(60, 0, 0));
    s.cc->SetMode(false, &farmPoint, nullptr, nullptr);
    EXPECT_FALSE(s.cc->following());
    farmPoint.SetPosition({0, 0, 0});  // the goal was taken when the move began
    s.t.Frames(119);
    EXPECT_TRUE(s.cc->movingToWatering());
    s.t.Frames(2);
    EXPECT_FALSE(s.cc->movingToWatering());
    EXPECT_EQ(s.cam->position(), Vec3(0, 13, -40));
    // Only the pitch is compared: a camera turned about y still snaps.
    CameraScene t2;
    GameObject& goal = t2.Point("FarmCamera", {0, 13, -40});
    t2.cam->SetPositionAndRotation(goal.position(), EulerDegrees(60, 90, 0));
    t2.cc->SetMode(false, &goal, nullptr, nullptr);
    t2.cc->moveTime = 0.5f;
    t2.t.Frames(1);
    Quat r0 = t2.cam->rotation();
    t2.t.Frames(40);
    EXPECT_FALSE(t2.cc->movingToWatering());
    EXPECT_GT(std::fabs(glm::dot(t2.cam->rotation(), EulerDegrees(60, 0, 0))), 0.99999f);
    EXPECT_NE(r0, t2.cam->rotation());
    // From far away it glides; the pitch closes by a share of the rest each frame, so
    // a 60 degree turn takes about 19 s to come within the snap. Then it is left alone.
    CameraScene far;
    GameObject& g = far.Point("FarmCamera", {0, 13, -40});
    far.cc->SetMode(false, &g, nullptr, nullptr);
    far.t.Frames(600);
    EXPECT_TRUE(far.cc->movingToWatering());
    far.t.Frames(600);
    EXPECT_FALSE(far.cc->movingToWatering());
    EXPECT_EQ(far.cam->position(), g.position());
    far.cam->SetPosition({1, 2, 3});
    far.t.Frames(5);
    EXPECT_EQ(far.cam->position(), Vec3(1, 2, 3));
    // SetInactive leaves a following camera where it is.
    CameraScene idle;
    idle.t.Frames(10);
    idle.cc->SetInactive();
    const Vec3 at = idle.cam->position();
    idle.t.Frames(10);
    EXPECT_EQ(idle.cam->position(), at);
}

}  // namespace
}  // namespace rw
