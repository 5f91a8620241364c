#include <gtest/gtest.h>

#include "support/checks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <tweeny/tweeny.h>

#include "platform/log.h"
#include "platform/tween/tweens.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

// Frames of a quarter second: exact in binary, so "after 1 s" is exactly 4 frames.
constexpr double kQuarter = 0.25;

struct TweenScene {
    test::TestRuntime t;
    Tweens& tweens;
    GameObject& object;
    TweenScene() : tweens(t.scene().System<Tweens>()), object(t.scene().CreateObject("thing")) {}
};

TEST(Ease, CurvesAreTweenysAtKnownTimes) {
    struct Case {
        Ease ease;
        float t, expect;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.75f, 0.97265625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f}, {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InOutBounce, 0.75f, 0.8828125f}, {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expect, 1e-6f) << static_cast<int>(c.ease);

    // The same as tweeny's own tween from 0 to 1, at many points.
    auto sameAsTweeny = [](Ease ease, auto curve) {
        auto tw = tweeny::from(0.0f).to(1.0f).during(1000).via(curve);
        for (int i = 0; i <= 20; ++i) {
            float p = static_cast<float>(i) / 20;
            EXPECT_NEAR(EaseValue(ease, p), tw.peek(p), 1e-5f) << static_cast<int>(ease) << " at " << p;
        }
    };
    sameAsTweeny(Ease::Linear, tweeny::easing::linear);
    sameAsTweeny(Ease::InOutQuad, tweeny::easing::quadraticInOut);
    sameAsTweeny(Ease::OutBounce, tweeny::easing::bounceOut);
    sameAsTweeny(Ease::InOutBounce, tweeny::easing::bounceInOut);
}

TEST(Tweens, HeightFollowsTheCurveAndEndsOnTarget) {
    TweenScene s;
    s.object.SetPosition({3, 1, 4});
    int done = 0;
    s.tweens.MoveY(s.object, 3, 1).SetEase(Ease::OutBounce).OnComplete([&] { ++done; });
    s.t.Frames(2, kQuarter);
    ExpectNear(s.object.position(), {3, 1 + 2 * 0.765625f, 4}, 1e-5f);
    // Something else moving it sideways is kept: only the height is driven.
    s.object.SetPosition({7, s.object.position().y, 8});
    s.t.Frames(1, kQuarter);
    EXPECT_EQ(done, 0);
    s.t.Frames(1, kQuarter);
    EXPECT_EQ(s.object.position(), Vec3(7, 3, 8));
    EXPECT_EQ(done, 1);
    s.t.Frames(8, kQuarter);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(s.tweens.activeCount(), 0u);
}

TEST(Tweens, ScaleFromAnySizeEndsExactlyOnTarget) {
    // A gate shrinking with in-out bounce from whatever size it had: the curve must
    // run from the start value, not from 0, and land exactly on 0.1.
    for (float start : {1.0f, 2.0f, 0.5f}) {
        TweenScene s;
        s.object.SetLocalScale(Vec3(start));
        s.tweens.ScaleTo(s.object, Vec3(0.1f), 1).SetEase(Ease::InOutBounce);
        s.t.Frames(2, kQuarter);
        ExpectNear(s.object.localScale(), Vec3((start + 0.1f) / 2), 1e-5f);
        s.t.Frames(1, kQuarter);
        EXPECT_NE(s.object.localScale(), Vec3(0.1f));
        s.t.Frames(1, kQuarter);
        EXPECT_EQ(s.object.localScale(), Vec3(0.1f));
    }
}

TEST(Tweens, FirstStepIsInTheNextFrameSoDurationsAreExact) {
    // A tween made in a frame tick (as the end panel's is) starts counting from then.
    struct Starter : Component {
        int frames = 0;
        bool finished = false;
        void Tick() override {
            if (++frames == 2)
                scene().System<Tweens>().ScaleTo(gameObject(), Vec3(1), 1).SetEase(Ease::OutBounce).OnComplete([this] {
                    finished = true;
                });
        }
    };
    test::TestRuntime t;
    GameObject& panel = t.scene().CreateObject("panel");
    panel.SetLocalScale(Vec3(0.2f));
    auto& starter = panel.AddComponent<Starter>();
    t.Frames(2, kQuarter);  // made in the second frame; that frame does not step it
    EXPECT_EQ(panel.localScale(), Vec3(0.2f));
    t.Frames(3, kQuarter);
    EXPECT_FALSE(starter.finished);
    t.Frames(1, kQuarter);  // exactly 1 s after it was made
    EXPECT_TRUE(starter.finished);
    EXPECT_EQ(panel.localScale(), Vec3(1));
}

TEST(Tweens, RotateTurnsAboutWorldOrOwnAxis) {
    TweenScene s;
    s.tweens.Rotate(s.object, axis::up, 360, 1);
    s.t.Frames(2, kQuarter);
    ExpectNear(s.object.forward(), -axis::forward);
    s.t.Frames(2, kQuarter);
    ExpectNear(s.object.forward(), axis::forward);

    // Own axis: a pitched object turning about its own up keeps its pitch.
    GameObject& tilted = s.t.scene().CreateObject("tilted");
    tilted.SetRotation(EulerDegrees(30, 0, 0));
    Vec3 ownUp = tilted.up();
    s.tweens.Rotate(tilted, axis::up, 90, 1, Tweens::Space::Self);
    s.t.Frames(4, kQuarter);
    ExpectNear(tilted.up(), ownUp);
    ExpectNear(tilted.rotation() * axis::forward, EulerDegrees(30, 0, 0) * (EulerDegrees(0, 90, 0) * axis::forward));
}

TEST(Tweens, ChainedHalfCyclesBobLikeADroplet) {
    // Each completion starts the next half-cycle from the height it reached.
    TweenScene s;
    s.object.SetPosition({0, 2, 0});
    std::function<void(bool)> bounce = [&](bool up) {
        float y = s.object.position().y + (up ? 0.3f : -0.3f);
        s.tweens.MoveY(s.object, y, 1).SetEase(Ease::InOutQuad).OnComplete([&, up] { bounce(!up); });
    };
    bounce(true);
    std::vector<float> heights;
    for (int second = 0; second < 4; ++second) {
        s.t.Frames(4, kQuarter);
        heights.push_back(s.object.position().y);
    }
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_NEAR(heights[0], 2.3f, 1e-5f);
    EXPECT_NEAR(heights[1], 2.0f, 1e-5f);
    EXPECT_NEAR(heights[2], 2.3f, 1e-5f);
    EXPECT_NEAR(heights[3], 2.0f, 1e-5f);
    EXPECT_EQ(s.tweens.activeCount(), 1u);
}

TEST(Tweens, DestroyedObjectsStopWithoutCallingBack) {
    TweenScene s;
    GameObject& parent = s.t.scene().CreateObject("level");
    GameObject& child = s.t.scene().CreateObject("gate", &parent);
    int calls = 0;
    s.tweens.MoveY(s.object, 5, 1).OnComplete([&] { ++calls; });
    s.tweens.ScaleTo(child, Vec3(0.1f), 1).OnComplete([&] { ++calls; });
    TweenHandle h = s.tweens.Rotate(s.object, axis::up, 90, 1);
    s.t.Frames(2, kQuarter);

    // Destroyed mid-way: no step in the frame of the Destroy call, nor ever after.
    s.t.scene().Destroy(s.object);
    s.t.scene().Destroy(parent);
    s.t.runtime.Frame(kQuarter);
    EXPECT_FALSE(h.active());
    s.t.Frames(8, kQuarter);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.tweens.activeCount(), 0u);
}

TEST(Tweens, DestroyedInAFrameTickIsNotSteppedThatFrame) {
    struct Destroyer : Component {
        GameObject* victim = nullptr;
        bool armed = false;
        void Tick() override {
            if (armed && victim) scene().Destroy(*victim);
            armed = false;
        }
    };
    TweenScene s;
    auto& d = s.t.scene().CreateObject("destroyer").AddComponent<Destroyer>();
    d.victim = &s.object;
    bool called = false;
    s.tweens.MoveY(s.object, 1, 0.5f).OnComplete([&] { called = true; });
    s.t.Frames(1, kQuarter);
    d.armed = true;
    s.t.runtime.Frame(kQuarter);  // the step that would complete it comes after the tick
    EXPECT_FALSE(called);
    EXPECT_EQ(s.tweens.activeCount(), 0u);
}

TEST(Tweens, InactiveObjectsKeepTweening) {
    TweenScene s;
    bool called = false;
    s.tweens.ScaleTo(s.object, Vec3(3), 0.5f).OnComplete([&] { called = true; });
    s.object.SetActive(false);
    s.t.Frames(2, kQuarter);
    EXPECT_TRUE(called);
    EXPECT_EQ(s.object.localScale(), Vec3(3));
}

TEST(Tweens, CancelStopsWhereItIsWithoutCallingBack) {
    TweenScene s;
    int calls = 0;
    TweenHandle h = s.tweens.MoveY(s.object, 4, 1).OnComplete([&] { ++calls; });
    s.tweens.ScaleTo(s.object, Vec3(2), 1).OnComplete([&] { ++calls; });
    s.t.Frames(2, kQuarter);
    EXPECT_TRUE(h.active());
    h.Cancel();
    EXPECT_FALSE(h.active());
    h.Cancel();  // twice is harmless
    float y = s.object.position().y;
    s.t.Frames(1, kQuarter);
    EXPECT_EQ(s.object.position().y, y);
    s.tweens.CancelAll(s.object);
    s.t.Frames(4, kQuarter);
    EXPECT_EQ(calls, 0);
    // A handle whose slot was reused by a newer tween does not touch it.
    TweenHandle fresh = s.tweens.MoveY(s.object, 9, 1);
    h.Cancel();
    EXPECT_TRUE(fresh.active());
}

TEST(Tweens, ValueTweenAndCallbacksThatStartMore) {
    TweenScene s;
    std::vector<float> seen;
    int second = 0;
    s.tweens.Value(s.object, 10, 20, 0.5f, [&](float v) { seen.push_back(v); }).OnComplete([&] {
        // Started from a completion: its first step is in the next frame.
        s.tweens.Value(s.object, 0, 1, 0.25f, [&](float) { ++second; });
    });
    s.t.Frames(2, kQuarter);
    EXPECT_EQ(seen, (std::vector<float>{15, 20}));
    EXPECT_EQ(second, 0);
    s.t.Frames(1, kQuarter);
    EXPECT_EQ(second, 1);
}

TEST(Tweens, BadArgumentsGiveOneLine) {
    LogCapture log;
    TweenScene s;
    EXPECT_FALSE(s.tweens.Rotate(s.object, Vec3(0), 90, 1).active());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("non-zero axis"), std::string::npos);

    // A negative duration is reported and treated as none: done in the next step.
    bool done = false;
    s.tweens.ScaleTo(s.object, Vec3(2), -1).OnComplete([&] { done = true; });
    ASSERT_EQ(log.lines.size(), 2u);
    s.t.Frames(1, kQuarter);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.object.localScale(), Vec3(2));
}

TEST(Tweens, InstalledForEveryScene) {
    Runtime runtime;
    InstallTweens(runtime);
    GameObject* thing = nullptr;
    runtime.RegisterScene("Main", [&](Scene& s) { thing = &s.CreateObject("thing"); });
    runtime.LoadSceneNow("Main");
    ASSERT_TRUE(runtime.scene().HasSystem<Tweens>());
    Tweens* first = &runtime.scene().System<Tweens>();
    EXPECT_EQ(&runtime.scene().System<Tweens>(), first);
    TweenHandle h = first->MoveY(*thing, 1, 10);
    runtime.LoadScene("Main");
    runtime.Frame(kQuarter);  // the reload: a new scene with its own tweens
    ASSERT_TRUE(runtime.scene().HasSystem<Tweens>());
    EXPECT_FALSE(h.active());
    h.Cancel();
    EXPECT_EQ(runtime.scene().System<Tweens>().activeCount(), 0u);
}

}  // namespace
}  // namespace rw
