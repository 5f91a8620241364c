// Gates and droplets on small scenes.
#include <gtest/gtest.h>

#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/tween/tweens.h"
#include "platform/ui/widgets.h"
#include "support/checks.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

// One scene with a left and a right gate under a holder that carries their shared GateDuo. The
// scene owns the objects, so the raw pointers are good only while t lives.
struct Pair {
    test::TestRuntime t;
    GateDuo* duo = nullptr;
    Gate* left = nullptr;
    Gate* right = nullptr;

    Gate& MakeGate(GameObject& holder, const char* name, int value, bool multiply, const char* sign) {
        GameObject& o = t.scene().CreateObject(name, &holder);
        Gate& g = o.AddComponent<Gate>();
        g.Value = value;
        g.IsMultiplication = multiply;
        g.multiplicationSign = sign;
        // Copies the pointer held at this moment, so duo has to be set before the first call.
        g.gateDuo = duo;
        g.Text = &t.scene().CreateObject(std::string(name) + "Label", &o).AddComponent<Text>();
        return g;
    }
    Pair(int lv, bool lm, int rv, bool rm, const char* sign = "\u00D7") {
        t.scene().Build([&] {
            GameObject& holder = t.scene().CreateObject("GateHolder");
            duo = &holder.AddComponent<GateDuo>();
            left = &MakeGate(holder, "Left", lv, lm, sign);
            right = &MakeGate(holder, "Right", rv, rm, sign);
            duo->leftGate = left;
            duo->rightGate = right;
            return 0;
        });
        // The tests read labels and cross gates straight after construction, so the gates get
        // their first frame here.
        t.Frames(1);
    }
};

TEST(Gates, LabelsShowThePrefixAndTheValue) {
    struct Case {
        int value;
        bool multiply;
        const char* sign;
        const char* shows;
    };
    // An adding gate puts "+" before the number whatever its sign, hence "+-3", and ignores
    // multiplicationSign. A multiplying gate uses that string as it is, so an empty one leaves a
    // bare "4".
    const Case cases[] = {{10, false, "\u00D7", "+10"}, {0, false, "\u00D7", "+0"}, {-3, false, "\u00D7", "+-3"},
                          {2, true, "\u00D7", "\u00D72"}, {4, true, "", "4"}, {-2, true, "x", "x-2"}};
    for (const Case& c : cases) {
        Pair p(c.value, c.multiply, 1, false, c.sign);
        EXPECT_EQ(p.left->Text->text, c.shows);
    }
}

TEST(Gates, OnlyTheFirstCrossingOfAPairCountsAndThatGateShrinks) {
    Pair p(5, false, 2, true);
    // An uneven scale shows that the shrink ends at a fixed size: scaling by a tenth would give
    // (0.2, 0.3, 0.4) instead of 0.1 on each axis.
    p.left->gameObject().SetLocalScale({2, 3, 4});
    EXPECT_TRUE(p.left->GateCrossed());
    EXPECT_FALSE(p.right->GateCrossed());
    EXPECT_FALSE(p.left->GateCrossed());  // the same gate again
    EXPECT_TRUE(p.duo->crossed());
    p.t.Frames(30);
    EXPECT_NE(p.left->gameObject().localScale(), Vec3(2, 3, 4));
    p.t.Frames(31);
    // Whatever it was before, it ends at a tenth on every axis; the other is untouched.
    EXPECT_EQ(p.left->gameObject().localScale(), Vec3(0.1f));
    EXPECT_EQ(p.right->gameObject().localScale(), Vec3(1));
    EXPECT_TRUE(p.left->gameObject().activeSelf());

    // Another pair counts on its own.
    Pair q(1, false, 1, false);
    // The right gate goes first this time, so the result hangs on order and not on side.
    EXPECT_TRUE(q.right->GateCrossed());
    EXPECT_FALSE(q.left->GateCrossed());
}

struct DropletScene {
    test::TestRuntime t;
    GameObject* holder = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    WaterDroplet* d = nullptr;

    // Lambda is the left mark's share: 1 puts the droplet on the left mark, 0 on the right one.
    // The offset is its wait in seconds before it moves.
    explicit DropletScene(float lambda, float height = 0, float offset = 0) {
        t.scene().Build([&] {
            holder = &t.scene().CreateObject("Holder");
            holder->SetPosition({0, 2, 10});
            holder->SetRotation(EulerDegrees(0, 30, 25));  // marks tilted: height is still world up
            left = &t.scene().CreateObject("Left", holder);
            left->SetLocalPosition({-2, 0, 0});
            right = &t.scene().CreateObject("Right", holder);
            right->SetLocalPosition({2, 0, 0});
            GameObject& o = t.scene().CreateObject("WaterDroplet", holder);
            o.SetTag(WaterDroplet::WATER_DROPLET_TAG);
            d = &o.AddComponent<WaterDroplet>();
            d->left = left;
            d->right = right;
            d->Lambda = lambda;
            d->height = height;
            d->startTimeOffset = offset;
            return 0;
        });
        // The droplet takes its place and drops its parent during this frame; the tests measure
        // from there.
        t.Frames(1);
    }
    // Works from where the marks are now, so call it before the holder is moved or destroyed. For
    // lambda 0.3 and height 2 it takes 0.3 of left plus 0.7 of right, then adds 2 to the world y.
    Vec3 placed(float lambda, float height) const {
        return left->position() * lambda + right->position() * (1 - lambda) + Vec3(0, height, 0);
    }
};

TEST(Droplets, PlaceThemselvesBetweenTheMarksAndLeaveTheLevel) {
    const float cases[][2] = {{1, 0}, {0, 0}, {0.5f, 0}, {0.3f, 2}};
    for (auto [lambda, height] : cases) {
        // A wait of 5 seconds outlasts the few frames run here, so the bobbing can't disturb the
        // exact comparison of positions below.
        DropletScene s(lambda, height, 5);
        test::ExpectNear(s.d->gameObject().position(), s.placed(lambda, height));
        EXPECT_EQ(s.d->gameObject().parent(), nullptr);
        // The former parent no longer carries it, nor takes it along when destroyed.
        const Vec3 at = s.d->gameObject().position();
        s.holder->SetPosition({50, 0, 0});
        s.t.scene().Destroy(*s.holder);
        s.t.Frames(2);
        EXPECT_FALSE(s.d->gameObject().destroyed());
        EXPECT_EQ(s.d->gameObject().position(), at);
    }
}

TEST(Droplets, BobUpAndDownAndSpinAfterTheirWait) {
    DropletScene s(0.5f, 0, 0.5f);
    const float y0 = s.d->gameObject().position().y;
    s.t.Frames(30);  // still waiting
    EXPECT_EQ(s.d->gameObject().position().y, y0);
    // Then up by the amplitude in a second, down again in the next, and so on.
    s.t.Frames(61);
    EXPECT_NEAR(s.d->gameObject().position().y, y0 + 0.3f, 1e-3f);
    // Taken at the top of the bob and compared half a second later, on the way down.
    const Quat turned = s.d->gameObject().rotation();
    s.t.Frames(30);
    // Halfway down the droplet is in motion, on average 0.3 over 60 frames or 0.005 a frame, so
    // the margin is wider than at the turning points.
    EXPECT_NEAR(s.d->gameObject().position().y, y0 + 0.15f, 0.01f);
    EXPECT_NE(s.d->gameObject().rotation(), turned);  // turning all the while
    s.t.Frames(30);
    EXPECT_NEAR(s.d->gameObject().position().y, y0, 1e-3f);
    s.t.Frames(60);
    EXPECT_NEAR(s.d->gameObject().position().y, y0 + 0.3f, 1e-3f);
}

TEST(Droplets, ADestroyedDropletStartsNoFurtherHalfCycle) {
    DropletScene s(0.5f);
    s.t.Frames(30);
    // The tween system belongs to the scene, not to the droplet, so this reference can still be
    // read once the droplet is gone.
    Tweens& tweens = s.t.scene().System<Tweens>();
    EXPECT_EQ(tweens.activeCount(), 2u);
    s.t.scene().Destroy(s.d->gameObject());
    // Two seconds, the length of two half cycles: the one under way would have ended and its
    // successor would show up in the count.
    s.t.Frames(120);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace rw
