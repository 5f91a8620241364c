// The run's content: the shipped levels, the wizard template and its animator, the
// level template's layout, and the run's probes.
#include <gtest/gtest.h>

#include "content/assets.h"
#include "content/character.h"
#include "content/level_template.h"
#include "content/run_templates.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/animator/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/probes.h"
#include "platform/render/render_list.h"
#include "platform/render/particles.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "support/game_fixture.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

TEST(RunContent, ThePathsOfEveryLevelNeverGoDown) {
    // The character has no gravity: the path lifts it, nothing would bring it down.
    // The curve may sag a little before it climbs (under a quarter unit, which the
    // hover hides).
    test::TestRuntime t;
    // Each level's path gets a spline of its own, sampled at a spacing of 0.5.
    for (const LevelData& level : LoadLevels(content::Assets::ContentDir() + "/levels", 60)) {
        GameObject& o = t.scene().CreateObject("Path");
        Spline& spline = o.AddComponent<Spline>();
        spline.SetPoints(level.path);
        // Far below any path, so the first sample passes and sets the mark.
        float highest = -1e9f;
        for (const SplinePoint& p : spline.Sample(0.5f)) {
            // Measured from the highest point so far, not from the previous sample, so small drops
            // add up: after a high of 2.0, samples at 1.9 and 1.8 pass, but 1.7 fails although it
            // is only 0.1 below its neighbour.
            EXPECT_GT(p.position.y, highest - 0.25f) << level.name << " at " << p.distance;
            highest = std::max(highest, p.position.y);
        }
        t.scene().Destroy(o);
    }
}

TEST(RunContent, TheWizardCarriesEverythingItsControllerUses) {
    test::TestRuntime t;
    // The services go in first, because the assets and the character template are fetched from
    // them.
    content::InstallContentServices(t.runtime);
    content::Assets& assets = t.runtime.Service<content::Assets>();
    GameObject& w = assets.character->Instantiate(t.scene(), Vec3(0, 1, 0), kIdentity);
    EXPECT_EQ(w.tag(), "Player");
    RigidBody* body = w.GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_NE(w.GetComponent<Collider>(), nullptr);
    PlayerController& pc = *w.GetComponent<PlayerController>();
    // Asserted, not expected: the lines below dereference these references.
    ASSERT_TRUE(pc.wand && pc.castEffect && pc.waterText && pc.hoverPSLeft && pc.hoverPSRight);
    ASSERT_TRUE(pc.missleChargeAudioSource && pc.hoverAudioSource);
    EXPECT_EQ(pc.missleChargeAudioSource->clip, assets.clips.missleCharge);
    EXPECT_EQ(pc.hoverAudioSource->clip, assets.clips.hover);
    // Under the wand in the hierarchy, the effect moves with it through every pose.
    EXPECT_TRUE(pc.castEffect->gameObject().IsDescendantOf(*pc.wand));
    EXPECT_FALSE(pc.hoverPSLeft->playOnAwake);
    // A frame runs before the label is read. 10 is also the water the probe test below finds at
    // the menu.
    t.Frames(1);
    EXPECT_EQ(pc.waterText->text, "10");
}

TEST(RunContent, EveryAnimatorParameterShowsItsOwnPose) {
    test::TestRuntime t;
    content::InstallContentServices(t.runtime);
    content::Assets& assets = t.runtime.Service<content::Assets>();
    GameObject& w = assets.character->Instantiate(t.scene(), Vec3(0, 1, 0), kIdentity);
    Animator& a = *w.GetComponent<Animator>();
    GameObject& arm = *w.FindDescendant("ArmR");
    GameObject& body = *w.FindDescendant("Body");
    // Two rotations stand for a pose: poses count as different when either the arm or the body
    // differs.
    auto pose = [&] { return std::pair{arm.localRotation(), body.localRotation()}; };
    t.Frames(30);
    EXPECT_EQ(a.currentState(), "Idle");
    std::vector<std::pair<Quat, Quat>> seen{pose()};
    struct Step {
        const char* parameter;
        const char* state;
    };
    const Step steps[] = {{"GameStarted", "Run"}, {"Floating", "Float"}, {"CastSpell", "Cast"},
                          {"WaterDance", "WaterDance"}, {"Lost", "Fall"}};
    for (const Step& s : steps) {
        a.SetBool(s.parameter, true);
        // The frames give the animator time to leave the old state and settle in the new one
        // before the pose is taken.
        t.Frames(45);
        EXPECT_EQ(a.currentState(), s.state) << s.parameter;
        // Compared with every pose seen so far, idle included, so no two states may look alike.
        for (auto& before : seen) EXPECT_NE(before, pose()) << s.state;
        seen.push_back(pose());
        // These two are switched off before the next step, while GameStarted and WaterDance stay
        // on. "Lost" must therefore lead to the fall even with WaterDance still set.
        if (std::string(s.parameter) == "Floating" || std::string(s.parameter) == "CastSpell") a.SetBool(s.parameter, false);
    }
    // The run blends into the cast pose by "RunToCast".
    test::TestRuntime t2;
    // A fresh wizard is needed, as the first one's animator is left in its fall.
    content::InstallContentServices(t2.runtime);
    GameObject& w2 = t2.runtime.Service<content::Assets>().character->Instantiate(t2.scene(), Vec3(0, 1, 0), kIdentity);
    Animator& a2 = *w2.GetComponent<Animator>();
    a2.SetBool("GameStarted", true);
    t2.Frames(30);
    const Quat running = w2.FindDescendant("ArmR")->localRotation();
    a2.SetFloat("RunToCast", 1);
    t2.Frames(1);
    const Quat casting = w2.FindDescendant("ArmR")->localRotation();
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its sign means nothing because q and -q are the same rotation. Below 0.9 the half angle is
    // over about 26 degrees, so the arm has turned by more than about 51.
    EXPECT_LT(std::fabs(glm::dot(running, casting)), 0.9f);  // a clearly different arm
}

// A world label reads square-on: drawn, it has the rotation the main camera had at the
// frame's end, under a parent turned any way; a move of the camera after that frame is
// not seen until the next one.
TEST(RunContent, AWorldLabelDrawnFacesTheCameraAsItWasAtTheFramesEnd) {
    test::TestRuntime t;
    GameObject& cam = t.scene().CreateObject("Main Camera");
    // The tag is what marks this camera as the main one, which the label faces.
    cam.SetTag(Camera::MAIN_CAMERA_TAG);
    cam.AddComponent<Camera>();
    GameObject& holder = t.scene().CreateObject("Holder");
    // Turned about all three axes, so a label that merely kept its parent's rotation would fail.
    holder.SetPositionAndRotation({1, 2, 3}, EulerDegrees(10, 70, -20));
    // The label's object is the text's parent.
    GameObject& label = *content::MakeWorldLabel(t.scene(), holder, "Label", {0, 1, 0}, {100, 50}, "7", 40,
                                                 Color{1, 1, 1, 1}, Color{0, 0, 0, 1})
                             .gameObject()
                             .parent();
    // Gathering the render list stands in for drawing; the label's rotation is read only after it.
    auto drawn = [&] {
        RenderList list;
        list.Gather(t.scene(), 1);
    };
    for (Vec3 degrees : {Vec3(30, 0, 0), Vec3(-15, 120, 5), Vec3(60, -80, 0)}) {
        const Quat seen = EulerDegrees(degrees);
        cam.SetRotation(seen);
        t.Frames(2);
        // This turns the camera 40 degrees from what the frame saw. A label following the live
        // camera would give a dot product of cos 20, about 0.94, far outside the tolerance.
        cam.SetRotation(EulerDegrees(degrees + Vec3(0, 40, 0)));  // after the frame
        drawn();
        EXPECT_NEAR(std::abs(glm::dot(label.rotation(), seen)), 1, 1e-5f) << degrees.y;
    }
}

TEST(RunContent, TheLevelTemplateBuildsGatesDropletsTheFinishAndTheColliders) {
    test::TestRuntime t;
    content::InstallContentServices(t.runtime);
    content::Assets& assets = t.runtime.Service<content::Assets>();
    LevelData l;
    l.name = "layout";
    // A straight path 40 long makes fractions easy to follow: the gates at 0.5 belong at z = 20.
    l.path = {{0, 0, 0}, {0, 0, 40}};
    l.gates = {{0.5f, {5, false}, {2, true}}};
    l.droplets = {{0.25f, {0.3f, 0.7f}, 0.6f, 0.2f}};
    auto tmpl = content::MakeLevelTemplate({l, assets.themes[0], content::MakeThemeMaterials(assets.themes[0])});
    // Raised by 0.6, which becomes the height of the path's surface in the collider check below.
    GameObject& level = tmpl->Instantiate(t.scene(), Vec3(0, 0.6f, 0), kIdentity);

    GameObject* holder = t.scene().FindWithTag("GateHolder");
    ASSERT_NE(holder, nullptr);
    EXPECT_NEAR(holder->position().z, 20, 1e-3f);
    GateDuo& duo = *holder->GetComponent<GateDuo>();
    ASSERT_TRUE(duo.leftGate && duo.rightGate);
    EXPECT_EQ(duo.leftGate->gameObject().tag(), "Gate");
    // Both gates must point back to the duo that holds them, so either one can reach the other.
    EXPECT_EQ(duo.leftGate->gateDuo.get(), &duo);
    EXPECT_EQ(duo.rightGate->gateDuo.get(), &duo);
    EXPECT_LT(duo.leftGate->gameObject().position().x, 0);
    EXPECT_TRUE(duo.leftGate->IsMultiplication == false && duo.rightGate->IsMultiplication);
    EXPECT_EQ(duo.rightGate->multiplicationSign, "\u00D7");
    EXPECT_TRUE(duo.leftGate->gameObject().GetComponent<Collider>()->isTrigger());

    auto drops = t.scene().FindAllWithTag("WaterDroplet");
    // One row with two lambdas makes two droplets, in the order of the lambdas, so the second
    // carries 0.7.
    ASSERT_EQ(drops.size(), 2u);
    WaterDroplet& d = *drops[1]->GetComponent<WaterDroplet>();
    EXPECT_EQ(d.Lambda, 0.7f);
    EXPECT_EQ(d.height, 0.6f);
    EXPECT_TRUE(d.left->parent()->CompareTag("WaterDropletHolder"));
    EXPECT_LT(d.left->position().x, d.right->position().x);

    GameObject* end = t.scene().FindWithTag("Endpoint");
    ASSERT_NE(end, nullptr);
    // The finish stands 1.5 before the path's end: 40 - 1.5 = 38.5.
    EXPECT_NEAR(end->position().z, 38.5f, 1e-3f);
    EXPECT_TRUE(end->GetComponent<Collider>()->isTrigger());
    EXPECT_NE(t.scene().FindWithTag("Foundation"), nullptr);
    EXPECT_NE(t.scene().FindWithTag("FollowerForPlayer"), nullptr);
    // The path's colliders: a few long boxes on a straight path, their tops the path's
    // surface, covering it end to end.
    auto boxes = level.FindDescendant("PathColliders")->children();
    ASSERT_GE(boxes.size(), 4u);
    ASSERT_LE(boxes.size(), 5u);
    float covered = 0;
    for (GameObject* b : boxes) {
        auto* box = b->GetComponent<BoxCollider>();
        EXPECT_FALSE(box->isTrigger());
        // Centre plus half the height is the box's top, which must meet the surface or the walker
        // would sink or float.
        EXPECT_NEAR(b->position().y + box->size().y * 0.5f, 0.6f, 1e-4f);
        // Each box is 0.4 longer than the stretch it answers for, so that is taken off before
        // summing. Four boxes would measure 41.6 in all and still cover 40.
        covered += box->size().z - 0.4f;
    }
    EXPECT_NEAR(covered, 40, 1e-3f);
}

using RunProbes = test::GameFixture;

TEST_F(RunProbes, TellTheRunAndSetTheWater) {
    // Level index 1 is seeded here, and the droplet count at the end reads the same index.
    Start([](PreferencesStore& s) {
        s.SetInt("CurrentLevel", 1);
        s.SetInt("MaxAvailableLevel", 1);
    });
    Probes& p = rt().Service<Probes>();
    EXPECT_EQ(Probe("player.state"), "Menu");
    EXPECT_EQ(Probe("player.water"), 10.0);
    // Set answers with an empty string on success and with a reason when it refuses.
    EXPECT_EQ(p.Set("player.water", 42.5), "");
    EXPECT_EQ(Probe("player.water"), 42.5);
    for (const nlohmann::json& bad : {nlohmann::json("lots"), nlohmann::json(1e300)}) EXPECT_NE(p.Set("player.water", bad), "");
    EXPECT_NE(p.Set("prefs.AudioVolume", 1e300), "");  // a float could not hold it
    // The refused values must leave the last good one in place.
    EXPECT_EQ(Probe("player.water"), 42.5);
    EXPECT_FALSE(p.Settable("player.lambda"));
    Click("StartButton");
    Seconds(1);
    EXPECT_EQ(Probe("player.state"), "Active");
    // Nothing has steered yet, so lambda is still at 0.5.
    EXPECT_EQ(Probe("player.lambda"), 0.5);
    EXPECT_GT(Probe("player.position")[2].get<double>(), 3);
    // The run goes toward larger z, so a smaller z puts the camera behind the player.
    EXPECT_LT(Probe("camera.position")[2].get<double>(), Probe("player.position")[2].get<double>());
    // The pools are filled ahead of use: the stock is there before anything has been taken.
    EXPECT_EQ(Probe("pool.missiles"), (nlohmann::json{{"stock", 4}, {"taken", 0}}));
    EXPECT_EQ(Probe("pool.effects"), (nlohmann::json{{"stock", 6}, {"taken", 0}}));
    EXPECT_EQ(Probe("player.missiles"), 0);
    EXPECT_EQ(Probe("gates.crossed"), 0);
    // The expected count is worked out from the level's data, one droplet for each lambda in a
    // row. It holds only while none has been collected, which is why the run is just a second old.
    std::size_t droplets = 0;
    for (const DropletRowData& row : rt().Service<content::Assets>().levels[1].droplets) droplets += row.lambdas.size();
    EXPECT_EQ(Probe("droplets.left"), droplets);
}

}  // namespace
}  // namespace rw
