// The water beam on the real main scene: arming, the press, the doses, the spending
// rate, the end of the level, and the watering view's aim.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "support/farm_fixture.h"

namespace rw {
namespace {

using test::FarmFixture;

// The cases pin both sides of each edge: exactly 10 still gives 1 and 10.5 gives 2. From 16 up the
// intensity is a quarter of the largest power of two not above the water, so 1000 counts as 512
// and gives 128.
TEST(WaterBeamRate, IntensityDoublesAtEachPowerOfTwoFromSixteen) {
    struct Case {
        float water, intensity;
    };
    for (Case c : {Case{0.5f, 1}, Case{10, 1}, Case{10.5f, 2}, Case{15.9f, 2}, Case{16, 4}, Case{31.9f, 4},
                   Case{32, 8}, Case{64, 16}, Case{100, 16}, Case{128, 32}, Case{1000, 128}}) {
        EXPECT_EQ(WaterBeam::IntensityFor(c.water), c.intensity) << c.water;
    }
}

// The scale is 0.2 plus a hundredth of the water, so 64 gives 0.84. It stops at 5.2, which 500
// reaches and 2000 does not pass.
TEST(WaterBeamRate, BeamScaleGrowsWithTheWaterUpToFiveHundred) {
    struct Case {
        float water, scale;
    };
    for (Case c : {Case{0, 0.2f}, Case{64, 0.84f}, Case{100, 1.2f}, Case{499, 5.19f}, Case{500, 5.2f}, Case{2000, 5.2f}})
        EXPECT_NEAR(WaterBeam::BeamScaleFor(c.water), c.scale, 1e-5f) << c.water;
}

// Each test starts with the farm laid out but the watering not begun; a test calls BeginWatering
// with the water it needs.
class Watering : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        StartOnLevel(3, 120);
        LayOutFarm();
    }
    // Each call wraps the same Input service, so a press made through one temporary stays down
    // until a later one lifts it.
    ScriptedInput Finger() { return ScriptedInput(rt().Service<Input>()); }
};

// The beam needs a press that starts during the watering. One held over from before spends nothing
// until it is lifted and made again.
TEST_F(Watering, APressBeforeTheWateringOrStillDownWhenItBeginsMakesNoBeam) {
    Finger().PointerDown(ScreenCentre());
    Frames(3);
    EXPECT_EQ(Count("BeamLine"), 0);
    EXPECT_FALSE(Beam()->StateActive);
    EXPECT_FALSE(Visible("WaterUI"));  // the orb and its label come with the farm
    EXPECT_FALSE(Visible("BeamStart"));
    BeginWatering(30);
    EXPECT_TRUE(Visible("WaterUI"));
    EXPECT_TRUE(Visible("BeamStart"));
    SettleCamera();
    Frames(5);  // the finger is still down
    EXPECT_TRUE(Beam()->StateActive);
    EXPECT_EQ(Count("BeamLine"), 0);
    EXPECT_FLOAT_EQ(Beam()->water, 30.0f);
    Finger().PointerUp(ScreenCentre());
    // This frame lets the release be seen on its own before the next press arrives.
    Frames(1);
    Finger().PointerDown(ScreenCentre());
    Frames(1);
    EXPECT_EQ(Count("BeamLine"), 1);
    EXPECT_EQ(Count("BeamEnd"), 1);
    // At 30 the intensity is 4, so the first frame already spends 4 x 5 / 60, about 0.33.
    EXPECT_LT(Beam()->water, 30.0f);
}

// A dose leaves the beam's water in one frame and reaches the flowers in the next, so the growth
// runs one frame behind the spending.
TEST_F(Watering, TheFirstFiringFrameHandsNothingAndEachLaterOneThePreviousDose) {
    BeginWatering(64);
    SettleCamera();
    const Flower& centre = At(12);  // under the middle of the screen however the farm turns
    Finger().PointerDown(ScreenCentre());
    Frames(1);
    EXPECT_EQ(centre.GrowthScale, 1.0f);
    // 64 water gives intensity 16, and 16 x 5 / 60 is about 1.33 for the frame.
    const float firstDose = 16 * 5 * static_cast<float>(kDt);
    EXPECT_NEAR(Beam()->WaterDose(), firstDose, 1e-5f);
    EXPECT_NEAR(Beam()->water, 64 - firstDose, 1e-4f);
    // The water is already about 62.67, which alone would rate 8. The intensity still reads 16
    // because it is taken before the dose is spent.
    EXPECT_EQ(Beam()->Intensity(), 16.0f);
    Frames(1);
    // The flower under the beam takes 0.4 of the dose and the one beside it 0.15, at 0.2 growth
    // for each unit of water: about 1.107 and 1.04.
    EXPECT_NEAR(centre.GrowthScale, 1 + 0.4f * firstDose * 0.2f, 1e-5f);
    EXPECT_NEAR(At(7).GrowthScale, 1 + 0.15f * firstDose * 0.2f, 1e-5f);

    // The line runs from the beam's origin to just short of the flower.
    const LineRenderer* line = scene().Find("BeamLine")->GetComponent<LineRenderer>();
    // An assertion, because the checks below index both points.
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->points[0], Beam()->gameObject().position());
    const Vec3 end = scene().Find("BeamEnd")->position();
    EXPECT_EQ(line->points[1], end);
    EXPECT_LT(glm::distance(end, centre.gameObject().position()), 2.0f);
    // The width comes from the water before this frame's dose, so the dose is added back: about 62
    // + 0.67 gives a scale near 0.827.
    EXPECT_NEAR(line->widthMultiplier, WaterBeam::BeamScaleFor(Beam()->water + Beam()->WaterDose()), 1e-4f);
}

TEST_F(Watering, ReleasingRemovesTheLineAndPointingAtNothingSpendsNothing) {
    BeginWatering(40);
    SettleCamera();
    Finger().PointerDown(ScreenCentre());
    Frames(10);
    Finger().PointerUp(ScreenCentre());
    Frames(2);
    EXPECT_EQ(Count("BeamLine"), 0);
    EXPECT_EQ(Count("BeamEnd"), 0);
    // The baseline is read after the release, when the beam no longer spends.
    const float left = Beam()->water;
    // The sky above the farm: the ray finds nothing.
    Finger().PointerDown({ScreenCentre().x, 5});
    Frames(10);
    EXPECT_EQ(Count("BeamLine"), 1);
    // The line is drawn even without a hit, but no dose is taken, so the two values must be
    // exactly equal.
    EXPECT_EQ(Beam()->water, left);
}

// The finger is never lifted here, so the end of the level has to remove the beam under a press
// that is still held.
TEST_F(Watering, SpendingTheLastWaterEndsTheLevelOnceAndRemovesTheBeam) {
    BeginWatering(12);
    SettleCamera();
    // The count covers the whole run so far, so the check at the end compares against this value.
    const int wins = SoundsPlayed("win");
    Finger().PointerDown(ScreenCentre());
    // 12 to 10 at 10 a second, then 10 at 5 a second: a little over 2 s.
    Seconds(1.9);
    // About 1.5 water is left here: 0.2 s went on the first 2 units and 1.7 s at 5 a second on the
    // rest.
    EXPECT_EQ(Probe("phase"), "Watering");
    EXPECT_TRUE(Probe("beam.active").get<bool>());
    Seconds(0.6);
    EXPECT_EQ(Probe("phase"), "End");
    Seconds(1);
    EXPECT_EQ(Beam(), nullptr);
    EXPECT_EQ(Count("BeamLine"), 0);
    EXPECT_EQ(Count("BeamEnd"), 0);
    EXPECT_EQ(Count("BeamStart"), 0);
    EXPECT_EQ(SoundsPlayed("win"), wins + 1);
    EXPECT_EQ(rt().prefs().GetInt("CurrentLevel"), 4);  // the unlock rule ran once
    EXPECT_EQ(Probe("beam.water"), nullptr);
}

TEST_F(Watering, WaterGivenBackByABlossomRaisesTheWaterLabelAndScale) {
    BeginWatering(50);
    SettleCamera();
    // Just short of blossoming, so a single dose completes the flower and leaves water over.
    At(12).SetScale(4.99f);
    Finger().PointerDown(ScreenCentre());
    Frames(2);  // the second frame's dose is 0.4 x 40 / 60 water: more than the flower needs
    // Without a refund two frames at intensity 8 leave 50 - 1.33, about 48.67. Whatever the beam
    // holds above that was given back.
    const float refunded = Beam()->water - (50 - 2 * 8 * 5 * static_cast<float>(kDt));
    EXPECT_GT(refunded, 0.0f);
    Frames(1);
    // The label shows the water as it stood before this frame's dose, rounded down.
    EXPECT_EQ(Label("BeamWaterText"), std::to_string(static_cast<int>(std::floor(Beam()->water + Beam()->WaterDose()))));
}

TEST_F(Watering, EscapeQuitsOnlyOnceTheWateringHasBegun) {
    ScriptedInput(rt().Service<Input>()).KeyDown(Key::Escape);
    Frames(1);
    EXPECT_FALSE(rt().quitRequested());
    // The key has to come up first, or the second KeyDown would not be a fresh press.
    ScriptedInput(rt().Service<Input>()).KeyUp(Key::Escape);
    BeginWatering(20);
    ScriptedInput(rt().Service<Input>()).KeyDown(Key::Escape);
    Frames(1);
    EXPECT_TRUE(rt().quitRequested());
}

// This casts rays straight from the camera instead of firing the beam. No frame runs inside the
// loops, so the farm stays at the angle set for each round of thirteen points.
TEST_F(Watering, TheWateringViewPutsAFlowerUnderAFingerAnywhereNearTheMiddle) {
    BeginWatering(10);
    SettleCamera();
    PhysicsWorld* physics = &scene().System<PhysicsWorld>();
    Camera* cam = Camera::Main(scene());
    const Screen screen = rt().screen();
    GameObject& farm = gc().farm->gameObject();
    for (float turn : {0.0f, 20.0f, 45.0f, 70.0f}) {
        farm.SetLocalEulerAngles({0, turn, 0});
        // Across the middle, up and down it, and the diagonals between.
        for (Vec2 f : {Vec2{-0.3f, 0}, Vec2{-0.15f, 0}, Vec2{0, 0}, Vec2{0.15f, 0}, Vec2{0.3f, 0}, Vec2{0, -0.12f},
                       Vec2{0, -0.06f}, Vec2{0, 0.06f}, Vec2{0, 0.12f}, Vec2{-0.2f, -0.08f}, Vec2{0.2f, -0.08f},
                       Vec2{-0.2f, 0.08f}, Vec2{0.2f, 0.08f}}) {
            {
                // The offsets are fractions of the screen measured from its middle: -0.3 across is
                // 0.2 of the width.
                const float fx = 0.5f + f.x, fy = 0.5f + f.y;
                Vec2 px{fx * screen.width, fy * screen.height};
                auto hit = physics->Raycast(cam->ScreenPointToRay(px, screen.width, screen.height));
                ASSERT_TRUE(hit) << turn << " " << fx << "," << fy;
                // A hit alone is not enough, since the ray could land on something between the
                // flowers; the tag tells them apart.
                EXPECT_TRUE(hit->collider->CompareTag(Flower::FLOWER_TAG)) << turn << " " << fx << "," << fy << " "
                                                                           << hit->gameObject().name();
            }
        }
    }
}

}  // namespace
}  // namespace rw
