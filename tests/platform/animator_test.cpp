#include <gtest/gtest.h>

#include "support/checks.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/animator/animator.h"
#include "platform/log.h"
#include "platform/render/render_list.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

using Condition = AnimatorController::Condition;

constexpr float kDt = 0.125f;  // exact in binary

// An enemy-like animator: Idle, Dead on "Dead", Attack from any state while
// "Attack" holds, back to Idle once it is off and the attack has shown 0.25 s.
struct EnemyRig {
    test::TestRuntime t;
    GameObject& body;
    GameObject& arm;
    Animator& animator;
    std::map<std::string, float> lastWeight;  // by state, as their poses saw it
    std::map<std::string, float> lastTime;

    static std::shared_ptr<AnimatorController> Controller(EnemyRig& rig) {
        auto c = std::make_shared<AnimatorController>();
        c->AddBool("Dead");
        c->AddBool("Attack");
        auto note = [&rig](const char* state) {
            return [&rig, state](Pose& p) {
                rig.lastWeight[state] = p.weight();
                rig.lastTime[state] = p.time();
            };
        };
        c->AddState("Idle", note("Idle"));
        c->AddState("Dead", [&rig, n = note("Dead")](Pose& p) {
            n(p);
            p.SetRotation("Arm", AngleAxisDegrees(90, axis::right));
            p.SetPosition("Arm", {0, 0, 0});
        });
        c->AddState("Attack", [n = note("Attack")](Pose& p) {
            n(p);
            p.SetPosition("Arm", {0, 2, 1});
        });
        c->AddTransition("Idle", "Dead", {Condition::If("Dead")}, 0.5f);
        c->AddTransition(AnimatorController::ANY_STATE, "Attack", {Condition::If("Attack"), Condition::IfNot("Dead")},
                         0.25f);
        c->AddTransition("Attack", "Idle", {Condition::IfNot("Attack")}, 0.25f, 0.25f);
        return c;
    }

    EnemyRig()
        : body(t.scene().CreateObject("skeleton")),
          arm(t.scene().CreateObject("Arm", &body)),
          animator(body.AddComponent<Animator>()) {
        arm.SetLocalPosition({0, 1, 0});
        animator.controller = Controller(*this);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) animator.Evaluate(kDt);
    }
};

TEST(Animator, ParametersAndHarmlessUnknownNames) {
    LogCapture log;
    EnemyRig r;
    EXPECT_FALSE(r.animator.GetBool("Dead"));
    r.animator.SetBool("Dead", true);
    EXPECT_TRUE(r.animator.GetBool("Dead"));

    r.animator.SetBool("Deadd", true);   // a typo: ignored, one warning however often
    r.animator.SetBool("Deadd", false);
    EXPECT_FALSE(r.animator.GetBool("Deadd"));
    r.animator.SetFloat("Dead", 3);     // the wrong kind: ignored too
    EXPECT_EQ(r.animator.GetFloat("Dead"), 0);
    EXPECT_TRUE(r.animator.GetBool("Dead"));
    EXPECT_EQ(log.lines.size(), 2u);

    // Without a controller everything is a harmless no-op.
    Animator& bare = r.t.scene().CreateObject("bare").AddComponent<Animator>();
    bare.SetBool("Dead", true);
    bare.Evaluate(kDt);
    EXPECT_FALSE(bare.GetBool("Dead"));
    EXPECT_EQ(bare.currentState(), "");
}

TEST(Animator, AFloatSetByIndexIsTheOneOfThatName) {
    LogCapture log;
    test::TestRuntime t;
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("On");
    c->AddFloat("Blend", 0.25f);
    c->AddState("Still");
    Animator& a = t.scene().CreateObject("a").AddComponent<Animator>();
    a.controller = c;
    a.SetFloat(c->ParameterIndex("Blend"), 0.75f);
    EXPECT_EQ(a.GetFloat("Blend"), 0.75f);
    // A boolean's index, one past the end, none: ignored, each said once however often.
    for (int bad : {c->ParameterIndex("On"), 2, -1}) {
        a.SetFloat(bad, 5);
        a.SetFloat(bad, 5);
    }
    EXPECT_FALSE(a.GetBool("On"));
    EXPECT_EQ(a.GetFloat("Blend"), 0.75f);
    EXPECT_EQ(log.lines.size(), 3u);
    a.SetFloat("On", 5);  // by name the boolean was already said
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(Animator, ATransitionAddedToAControllerInUseIsTakenWithoutAFlagSet) {
    // Frames with no flag set skip the look at the transitions: one added since is not.
    test::TestRuntime t;
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Go", true);
    c->AddState("A");
    c->AddState("B");
    Animator& a = t.scene().CreateObject("a").AddComponent<Animator>();
    a.controller = c;
    for (int i = 0; i < 3; ++i) a.Evaluate(kDt);
    c->AddTransition("A", "B", {Condition::If("Go")}, 0, 0.5f);
    a.Evaluate(kDt);  // 0.5 s in A: its exit time
    EXPECT_EQ(a.currentState(), "B");
}

TEST(Animator, AControllerThatGainsAParameterOrAStateIsBoundAgain) {
    // Bound again: from the first state, each parameter at its initial value.
    test::TestRuntime t;
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("On");
    c->AddState("A");
    c->AddState("B");
    c->AddTransition("A", "B", {Condition::If("On")}, 0);
    Animator& a = t.scene().CreateObject("a").AddComponent<Animator>();
    a.controller = c;
    a.SetBool("On", true);
    a.Evaluate(kDt);
    ASSERT_EQ(a.currentState(), "B");
    c->AddFloat("Speed", 2);
    a.SetFloat("Speed", 3);
    EXPECT_EQ(a.currentState(), "A");
    EXPECT_FALSE(a.GetBool("On"));
    EXPECT_EQ(a.GetFloat("Speed"), 3);
    a.SetBool("On", true);
    a.Evaluate(kDt);
    ASSERT_EQ(a.currentState(), "B");
    c->AddState("C");
    a.Evaluate(kDt);
    EXPECT_EQ(a.currentState(), "A");
    EXPECT_EQ(a.GetFloat("Speed"), 2);
    EXPECT_FLOAT_EQ(a.StateWeight("C"), 0);
}

TEST(Animator, TransitionFadesWeightsOverItsDuration) {
    EnemyRig r;
    r.Step();
    EXPECT_EQ(r.animator.currentState(), "Idle");
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Idle"), 1);

    r.animator.SetBool("Dead", true);
    r.Step();  // entered: the fade starts from here
    EXPECT_EQ(r.animator.currentState(), "Dead");
    EXPECT_TRUE(r.animator.inTransition());
    std::vector<float> dead;
    for (int i = 0; i < 4; ++i) {
        r.Step();
        dead.push_back(r.animator.StateWeight("Dead"));
        EXPECT_FLOAT_EQ(r.animator.StateWeight("Idle") + dead.back(), 1);
    }
    EXPECT_EQ(dead, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_FALSE(r.animator.inTransition());
    EXPECT_FLOAT_EQ(r.animator.timeInState(), 0.5f);
    EXPECT_FLOAT_EQ(r.lastTime["Dead"], 0.5f);
    // A dead enemy that touches the character shows no attack.
    r.animator.SetBool("Attack", true);
    r.Step(4);
    EXPECT_EQ(r.animator.currentState(), "Dead");
}

TEST(Animator, AnyStateExitTimeAndInterruptedFades) {
    EnemyRig r;
    r.animator.SetBool("Attack", true);
    r.Step();
    EXPECT_EQ(r.animator.currentState(), "Attack");
    r.Step(4);  // held: any-state never re-enters the current state
    EXPECT_FLOAT_EQ(r.animator.timeInState(), 0.5f);

    // Off again: back to Idle at once (the exit time has passed).
    r.animator.SetBool("Attack", false);
    r.Step();
    EXPECT_EQ(r.animator.currentState(), "Idle");
    // An attack only 0.125 s long waits for the exit time before leaving.
    r.Step(2);
    r.animator.SetBool("Attack", true);
    r.Step();
    r.animator.SetBool("Attack", false);
    r.Step();
    EXPECT_EQ(r.animator.currentState(), "Attack");
    r.Step();
    EXPECT_EQ(r.animator.currentState(), "Idle");

    // Interrupted mid-fade, the new fade starts from the weights as they stood.
    r.Step(4);
    r.animator.SetBool("Attack", true);
    r.Step(3);
    r.animator.SetBool("Attack", false);
    r.Step();                       // into Idle: Idle 0, Attack 1
    r.animator.Evaluate(kDt / 2);   // Idle 0.25
    r.animator.SetBool("Attack", true);
    r.animator.Evaluate(kDt / 2);   // Idle 0.5, then back into Attack
    EXPECT_EQ(r.animator.currentState(), "Attack");
    r.animator.Evaluate(kDt / 2);
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Idle"), 0.375f);
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Attack"), 0.625f);
    r.Step(2);
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Attack"), 1);
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Idle"), 0);
}

TEST(Animator, PosesMixByWeightOverTheRestPose) {
    EnemyRig r;
    r.animator.SetBool("Attack", true);
    r.Step(2);  // Attack at 0.5: the arm halfway from rest (0,1,0) to (0,2,1)
    ExpectNear(r.arm.localPosition(), {0, 1.5f, 0.5f});
    EXPECT_FLOAT_EQ(r.lastWeight["Attack"], 0.5f);
    r.Step(2);
    ExpectNear(r.arm.localPosition(), {0, 2, 1});

    // Fading out: back to rest, and then the arm is left alone for game code.
    r.animator.SetBool("Attack", false);
    r.Step(3);
    ExpectNear(r.arm.localPosition(), {0, 1, 0});
    r.arm.SetLocalPosition({5, 5, 5});
    r.Step(2);
    ExpectNear(r.arm.localPosition(), {5, 5, 5});
}

TEST(Animator, BlendStateMixesPosesByAFloat) {
    test::TestRuntime t;
    GameObject& character = t.scene().CreateObject("character");
    GameObject& wand = t.scene().CreateObject("Wand", &character);
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("RunToCast");
    float runWeight = -1, castWeight = -1;
    c->AddBlendState("Run", "RunToCast",
                     {{1, [&](Pose& p) {
                           castWeight = p.weight();
                           p.SetRotation("Wand", AngleAxisDegrees(90, axis::right));
                       }},
                      {0, [&](Pose& p) {
                           runWeight = p.weight();
                           p.SetRotation("Wand", kIdentity);
                       }}});
    Animator& a = character.AddComponent<Animator>();
    a.controller = c;

    // Rotations mix as a normalised weighted sum: 45 degrees exactly midway,
    // within a degree of the proportional angle elsewhere.
    struct Case {
        float value, run, cast, degrees;
    };
    for (Case k : {Case{0, 1, -1, 0}, Case{0.25f, 0.75f, 0.25f, 22.5f}, Case{0.5f, 0.5f, 0.5f, 45},
                   Case{1, -1, 1, 90}, Case{3, -1, 1, 90}, Case{-2, 1, -1, 0}}) {
        SCOPED_TRACE(k.value);
        runWeight = castWeight = -1;  // -1: the pose was not called at all
        a.SetFloat("RunToCast", k.value);
        a.Evaluate(kDt);
        EXPECT_FLOAT_EQ(runWeight, k.run);
        EXPECT_FLOAT_EQ(castWeight, k.cast);
        EXPECT_NEAR(glm::degrees(glm::angle(wand.localRotation())), k.degrees, k.value == 0.25f ? 1.0f : 1e-2f);
    }
}

TEST(Animator, EvaluatesInTheLateTickAfterTheFrameSetsParameters) {
    struct Killer : Component {
        Animator* animator = nullptr;
        void Tick() override { animator->SetBool("Dead", true); }
    };
    EnemyRig r;
    r.body.AddComponent<Killer>().animator = &r.animator;
    r.t.Frames(1, kDt);
    EXPECT_EQ(r.animator.currentState(), "Dead");
    r.t.Frames(4, kDt);
    EXPECT_FLOAT_EQ(r.animator.StateWeight("Dead"), 1);
    ExpectNear(r.arm.up(), axis::forward);  // the arm's pose applied: turned 90 degrees about x
}

TEST(Animator, PosesEveryNthFrameWithTheTimeOfTheFramesBetween) {
    EnemyRig r;
    r.animator.poseEvery = 3;
    r.t.Frames(2, kDt);
    EXPECT_EQ(r.lastTime.count("Idle"), 0u);
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.lastTime["Idle"], 3 * kDt);  // nothing of the skipped frames lost
    r.animator.poseEvery = 1;
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.lastTime["Idle"], 4 * kDt);
}

TEST(Animator, APoseLeftForDrawingIsTheOneAStepWouldHaveSet) {
    // Two rigs through the same frames, one posed at each step and one only when its
    // scene is drawn, which here is now and then (a skipped draw drops its pose):
    // whenever drawn, their bones agree bit for bit, through fades and every-other-frame
    // poses.
    EnemyRig eager, drawn;
    drawn.animator.poseWhenDrawn = true;
    for (EnemyRig* r : {&eager, &drawn}) r->animator.poseEvery = 2;
    RenderList list;
    const std::vector<int> drawAt = {1, 2, 5, 6, 9, 14, 15, 22, 23, 31};
    for (int frame = 1; frame <= 31; ++frame) {
        for (EnemyRig* r : {&eager, &drawn}) {
            r->animator.SetBool("Attack", frame >= 3 && frame < 8);
            r->animator.SetBool("Dead", frame >= 13);
            r->t.Frames(1, kDt);
        }
        if (std::find(drawAt.begin(), drawAt.end(), frame) == drawAt.end()) continue;
        list.Gather(drawn.t.scene(), 1);
        SCOPED_TRACE(frame);
        EXPECT_EQ(drawn.arm.localPosition(), eager.arm.localPosition());
        EXPECT_EQ(drawn.arm.localRotation(), eager.arm.localRotation());
    }
    EXPECT_EQ(drawn.animator.currentState(), "Dead");
}

TEST(Animator, TurnsAndShiftsFromTheRestPose) {
    test::TestRuntime t;
    GameObject& body = t.scene().CreateObject("bat");
    GameObject& wing = t.scene().CreateObject("Wing", &body);
    const Quat rest = AngleAxisDegrees(30, axis::forward);
    wing.SetLocalRotation(rest);
    wing.SetLocalPosition({1, 2, 3});
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Fly", [](Pose& p) {
        p.TurnFromRest("Wing", AngleAxisDegrees(90, axis::right));
        p.ShiftFromRest("Wing", {0, -1, 0});
    });
    Animator& a = body.AddComponent<Animator>();
    a.controller = c;
    for (int i = 0; i < 2; ++i) a.Evaluate(kDt);  // from rest each time, not from the last pose
    ExpectNear(wing.localPosition(), {1, 1, 3});
    EXPECT_NEAR(glm::dot(wing.localRotation(), rest * AngleAxisDegrees(90, axis::right)), 1, 1e-6f);
}

TEST(Animator, BonesAndParametersByNumberPoseAsByName) {
    // Two rigs, one posed by names and one by numbers; a third animator shares the
    // numbered controller, its bones made in another order.
    test::TestRuntime t;
    auto rig = [&](const char* name, bool wingFirst) {
        GameObject& body = t.scene().CreateObject(name);
        for (const char* bone : wingFirst ? std::vector{"Wing", "Tail"} : std::vector{"Tail", "Wing"}) {
            GameObject& o = t.scene().CreateObject(bone, &body);
            o.SetLocalRotation(AngleAxisDegrees(bone[0] == 'W' ? 30.0f : -20.0f, axis::forward));
            o.SetLocalPosition({1, 2, 3});
        }
        return &body;
    };
    auto byName = std::make_shared<AnimatorController>();
    byName->AddFloat("Flap", 0.5f);
    byName->AddState("Fly", [](Pose& p) {
        const float f = p.animator().GetFloat("Flap");
        p.TurnFromRest("Tail", AngleAxisDegrees(40 * f, axis::up));
        p.TurnFromRest("Wing", AngleAxisDegrees(90 * f, axis::right));
        p.ShiftFromRest("Wing", {0, -f, 0});
        p.SetPosition("Tail", {f, 0, 1});
        p.SetRotation("Wing", AngleAxisDegrees(-50 * f, axis::forward) * 2.0f);  // normalised as it is added
        p.SetRotation("Tail", AngleAxisDegrees(25, axis::right) * 3.0f);
    });
    auto byNumber = std::make_shared<AnimatorController>();
    byNumber->AddFloat("Flap", 0.5f);
    const int flap = byNumber->ParameterIndex("Flap"), tail = byNumber->BoneId("Tail"),
              wing = byNumber->BoneId("Wing");
    EXPECT_EQ(byNumber->BoneId("Tail"), tail);
    EXPECT_NE(wing, tail);
    byNumber->AddState("Fly", [=](Pose& p) {
        const float f = p.parameter(flap);
        p.TurnFromRest(tail, AngleAxisDegrees(40 * f, axis::up));
        p.TurnFromRest(wing, AngleAxisDegrees(90 * f, axis::right));
        p.ShiftFromRest(wing, {0, -f, 0});
        p.SetPosition(tail, {f, 0, 1});
        p.SetRotation(wing, AngleAxisDegrees(-50 * f, axis::forward) * 2.0f);
        p.SetNormalizedRotation(tail, glm::normalize(AngleAxisDegrees(25, axis::right) * 3.0f));
        p.TurnFromRest(wing + 7, kIdentity);  // not the controller's: left out, said once
        p.SetRotation(wing + 7, kIdentity);
    });
    GameObject* named = rig("named", true);
    GameObject* numbered = rig("numbered", true);
    GameObject* other = rig("other", false);
    LogCapture log;
    std::vector<Animator*> animators;
    for (auto [o, c] : {std::pair{named, byName}, std::pair{numbered, byNumber}, std::pair{other, byNumber}}) {
        Animator& a = o->AddComponent<Animator>();
        a.controller = c;
        a.SetFloat("Flap", 0.75f);
        animators.push_back(&a);
    }
    for (int i = 0; i < 3; ++i)
        for (Animator* a : animators) a->Evaluate(kDt);
    for (GameObject* o : {numbered, other})
        for (const char* bone : {"Wing", "Tail"}) {
            EXPECT_EQ(o->FindChild(bone)->localRotation(), named->FindChild(bone)->localRotation()) << bone;
            EXPECT_EQ(o->FindChild(bone)->localPosition(), named->FindChild(bone)->localPosition()) << bone;
        }
    ExpectNear(numbered->FindChild("Wing")->localPosition(), {1, 1.25f, 3});
    ExpectNear(numbered->FindChild("Tail")->localPosition(), {0.75f, 0, 1});
    // Said once by each of the two animators that play it.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("does not know") != std::string::npos; }),
              2);
}

TEST(Animator, APoseMayNumberItsBoneWhenItFirstPlays) {
    test::TestRuntime t;
    GameObject& body = t.scene().CreateObject("bat");
    t.scene().CreateObject("Wing", &body).SetLocalPosition({1, 2, 3});
    auto c = std::make_shared<AnimatorController>();
    int wing = -1;
    c->AddState("Fly", [raw = c.get(), &wing](Pose& p) {
        if (wing < 0) wing = raw->BoneId("Wing");  // once the animator is bound
        p.ShiftFromRest(wing, {0, -1, 0});
    });
    Animator& a = body.AddComponent<Animator>();
    a.controller = c;
    LogCapture log;
    a.Evaluate(kDt);
    ExpectNear(body.FindChild("Wing")->localPosition(), {1, 1, 3});
    EXPECT_TRUE(log.lines.empty());
}

TEST(Animator, ControllerRejectsBadDeclarations) {
    LogCapture log;
    AnimatorController c;
    EXPECT_TRUE(c.AddBool("Dead"));
    EXPECT_TRUE(c.AddFloat("RunToCast"));
    EXPECT_TRUE(c.AddState("Idle"));
    EXPECT_FALSE(c.AddBool("Dead"));                                          // twice
    EXPECT_FALSE(c.AddState("Idle"));                                         // twice
    EXPECT_FALSE(c.AddState(AnimatorController::ANY_STATE));                  // reserved
    EXPECT_FALSE(c.AddBlendState("Blend", "Dead", {{0, {}}}));                // not a float
    EXPECT_FALSE(c.AddBlendState("Blend", "RunToCast", {}));                  // no poses
    EXPECT_FALSE(c.AddTransition("Idle", "Nowhere", {}, 0.1f));               // unknown state
    EXPECT_FALSE(c.AddTransition("Idle", "Idle", {Condition::If("Lost")}, 0));  // unknown parameter
    EXPECT_FALSE(c.AddTransition("Idle", "Idle", {Condition::Above("Dead", 1)}, 0));  // wrong kind
    EXPECT_FALSE(c.AddTransition("Idle", "Idle", {}, -1));                    // negative duration
    EXPECT_EQ(log.lines.size(), 9u);
    EXPECT_EQ(c.stateCount(), 1u);

    // A pose naming a bone the object lacks warns once and poses nothing.
    test::TestRuntime t;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Idle", [](Pose& p) { p.SetPosition("Tail", {1, 2, 3}); });
    Animator& a = t.scene().CreateObject("bat").AddComponent<Animator>();
    a.controller = ctrl;
    log.lines.clear();
    a.Evaluate(kDt);
    a.Evaluate(kDt);
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace rw
