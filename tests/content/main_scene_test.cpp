// What the main scene sets up for its looks: blob shadows on the ground below, and
// the developer overlay with its two skies.
#include <gtest/gtest.h>

#include "devtools/gui_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene_lighting.h"
#include "support/game_fixture.h"

namespace rw {
namespace {

class MainScene : public test::GameFixture {};

TEST_F(MainScene, ShadowsFallOnTheFirstStaticColliderBelowThroughMovingBodies) {
    Start();
    const Vec3 far{500, 0, 500};  // clear of the level
    GameObject& step = scene().CreateObject("Step");
    step.SetPosition(far + Vec3(0, 1.5f, 0));
    step.AddComponent<BoxCollider>().SetSize({4, 1, 4});  // its top at 2
    GameObject& ball = scene().CreateObject("Ball");
    ball.SetPosition(far + Vec3(0, 4, 0));
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<RigidBody>().SetUseGravity(false);
    GameObject& gate = scene().CreateObject("Gate");
    gate.SetPosition(far + Vec3(0, 6, 0));
    gate.AddComponent<BoxCollider>().SetTrigger(true);

    const SceneLighting& lighting = scene().System<SceneLighting>();
    EXPECT_NEAR(lighting.GroundHeightBelow(far + Vec3(0, 8, 0)), 2, 1e-3);  // through the trigger and the ball
    EXPECT_NEAR(lighting.GroundHeightBelow(far + Vec3(0, 4, 0)), 2, 1e-3);  // from inside the ball
    EXPECT_NEAR(lighting.GroundHeightBelow(far + Vec3(20, 4, 0)), -1.5f, 1e-3);  // nothing: the distant ground
}

TEST_F(MainScene, TheOverlayHasTwoThemeSkies) {
    Start();
    auto* gui = scene().FindObjectOfType<GUIController>();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->skyboxProc && gui->skyboxStat);
    EXPECT_EQ(gui->skyboxProc->shading, Shading::Sky);
    EXPECT_EQ(gui->skyboxStat->shading, Shading::Sky);
    EXPECT_NE(gui->skyboxProc->sky.top, gui->skyboxStat->sky.top);
}

}  // namespace
}  // namespace rw
