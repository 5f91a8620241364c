/*
 * Runs small scenes frame by frame and compares the lines their components leave in a journal with
 * the exact order expected. A test builds its objects in a callback given to the runtime, then
 * calls Frame with a chosen time step and reads the journal, clearing it between frames so that a
 * comparison covers one stretch only. Within a frame the order is first runs, physics steps,
 * ticks, routines, late ticks, and then the removal of destroyed objects. Other tests check
 * look-ups, scene loading, application events and templates, mostly by pointers, counts and weak
 * references rather than by journal lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/template.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::Journal;
using test::TestRuntime;

struct Recorder : Component {
    // Not owned. The tests declare the journal before the runtime, so it is destroyed after it and
    // this pointer stays valid while the scene is torn down.
    Journal* j;
    std::string id;
    Recorder(Journal& journal, std::string name) : j(&journal), id(std::move(name)) {}
    void Log(const char* what) { j->Add(id + ":" + what); }
    void OnCreate() override { Log("Create"); }
    void OnEnable() override { Log("Enable"); }
    void OnFirstRun() override { Log("FirstRun"); }
    void PhysicsStep() override { Log("Physics"); }
    void Tick() override { Log("Tick"); }
    void LateTick() override { Log("LateTick"); }
    void OnDisable() override { Log("Disable"); }
    void OnPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    void OnFocus(bool f) override { Log(f ? "Focus" : "Blur"); }
    void OnQuit() override { Log("Quit"); }
};

// A routine that notes each step; it waits one frame, then 0.1 s.
struct Stepper : Component {
    Journal* j;
    std::string id;
    // With the default empty name the lines read "step0"; with a name they read "astep0", with no
    // colon between, unlike Recorder's lines.
    explicit Stepper(Journal& journal, std::string name = "") : j(&journal), id(std::move(name)) {}
    // The coroutine reads its members through the component each time it resumes, so it must never
    // be resumed once the component is gone. RoutinesStopWithTheirObject covers that rule.
    Routine Steps() {
        j->Add(id + "step0");
        co_await NextFrame{};
        j->Add(id + "step1");
        co_await WaitSeconds{0.1f};
        j->Add(id + "step2");
    }
    // The routine runs up to its first co_await in the same frame, ahead of the tick pass, which
    // is why "step0" comes before "Tick" in the journal.
    void OnFirstRun() override { StartRoutine(Steps()); }
    // Logged without the id, so two Steppers cannot be told apart by these lines; the test with
    // two of them counts only step lines.
    void Tick() override { j->Add("Tick"); }
    void LateTick() override { j->Add("LateTick"); }
};

TEST(Scene, CallbackOrderAcrossFrames) {
    Journal j;
    TestRuntime t([&](Scene& s) { s.CreateObject("a").AddComponent<Recorder>(j, "a"); });
    // Creation and enable run when the scene's build completes.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Create", "a:Enable"}));
    j.Clear();
    // 0.05 s of frame time: first run, two physics steps, tick, late tick.
    t.runtime.Frame(0.05);
    // The physics step is 0.02 s, so 0.05 s holds two steps and carries 0.01 s into the next
    // frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:FirstRun", "a:Physics", "a:Physics", "a:Tick", "a:LateTick"}));
    j.Clear();
    // The 0.01 s left over plus 0.01 s makes one more step.
    t.runtime.Frame(0.01);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Physics", "a:Tick", "a:LateTick"}));
    j.Clear();
    // The 0.06 s so far was used up by three steps, and 0.005 s is less than one, so no physics
    // runs. The tick and late tick still come once per frame.
    t.runtime.Frame(0.005);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Tick", "a:LateTick"}));
}

TEST(Scene, ObjectsCreatedDuringAFrameJoinTheNextOne) {
    Journal j;
    struct Spawner : Component {
        Journal* j;
        bool done = false;
        explicit Spawner(Journal& journal) : j(&journal) {}
        void Tick() override {
            // Without this guard the second frame would spawn another object, and its lines would
            // break the comparison below.
            if (done) return;
            done = true;
            j->Add("spawn");
            scene().CreateObject("b").AddComponent<Recorder>(*j, "b");
        }
    };
    TestRuntime t([&](Scene& s) { s.CreateObject("a").AddComponent<Spawner>(j); });
    t.runtime.Frame(0.01);
    // Created mid-frame: creation and enable at once, no tick in this frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"spawn", "b:Create", "b:Enable"}));
    j.Clear();
    t.runtime.Frame(0.01);
    // The one physics line comes from the two frames together: 0.01 s + 0.01 s fills one 0.02 s
    // step. The first run comes ahead of it although the object was made a frame earlier.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b:FirstRun", "b:Physics", "b:Tick", "b:LateTick"}));
}

TEST(Scene, ObjectsMadeByAFirstRunStartInTheSameFrame) {
    Journal j;
    struct Builder : Component {
        Journal* j;
        explicit Builder(Journal& journal) : j(&journal) {}
        // Runs while first runs are still being handed out, so the new object gets its own in the
        // same frame and is there for the tick pass. An object made in a tick has to wait for the
        // next frame.
        void OnFirstRun() override { scene().CreateObject("b").AddComponent<Recorder>(*j, "b"); }
    };
    TestRuntime t([&](Scene& s) { s.CreateObject("a").AddComponent<Builder>(j); });
    // Shorter than a physics step, so no "b:Physics" line is expected.
    t.runtime.Frame(0.001);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b:Create", "b:Enable", "b:FirstRun", "b:Tick", "b:LateTick"}));
}

TEST(Scene, RoutinesRunAfterTicksAndBeforeLateTicks) {
    Journal j;
    TestRuntime t([&](Scene& s) { s.CreateObject("a").AddComponent<Stepper>(j); });
    t.runtime.Frame(0.05);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"step0", "Tick", "LateTick"}));
    j.Clear();
    // NextFrame ends in the second frame and the 0.1 s wait begins there. That frame's own 0.05 s
    // does not count towards it, so the wait needs the two frames that follow.
    t.runtime.Frame(0.05);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Tick", "step1", "LateTick"}));
    j.Clear();
    t.runtime.Frame(0.05);  // 0.05 of the 0.1 s wait
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Tick", "LateTick"}));
    j.Clear();
    t.runtime.Frame(0.05);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Tick", "step2", "LateTick"}));
    // A routine that has run to its end leaves the scene's count.
    EXPECT_EQ(t.scene().routineCount(), 0u);
}

TEST(Scene, WaitsCountScaledTime) {
    Journal j;
    TestRuntime t([&](Scene& s) { s.CreateObject("a").AddComponent<Stepper>(j); });
    // The first frame reaches step0 and the second step1, so the 0.1 s wait has just begun when
    // time is stopped.
    t.Frames(2, 0.01);
    t.runtime.time().timeScale = 0;
    t.Frames(50, 0.1);  // five real seconds with time stopped
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "step2"), 0);
    t.runtime.time().timeScale = 1;
    // Ten frames come to about 0.1 s, where rounding could decide the result; the eleventh takes
    // the total clearly past the wait.
    t.Frames(11, 0.01);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "step2"), 1);
}

TEST(Scene, RoutinesStopWithTheirObject) {
    Journal j;
    // Filled in during the build. The pointer to a dangles once the frame that destroys it has
    // ended, so only b is used after that.
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    TestRuntime t([&](Scene& s) {
        a = &s.CreateObject("a");
        a->AddComponent<Stepper>(j, "a");
        b = &s.CreateObject("b");
        b->AddComponent<Stepper>(j, "b");
    });
    t.runtime.Frame(0.01);
    EXPECT_EQ(t.scene().routineCount(), 2u);
    // Destroyed: it lives out this frame, its routine included, then goes.
    t.scene().Destroy(*a);
    b->SetActive(false);  // deactivation ends routines at once
    t.runtime.Frame(0.01);
    EXPECT_EQ(t.scene().routineCount(), 0u);
    // Waking b does not bring back its ended routine, nor does it repeat the first run that would
    // start a new one. Either would show up as a "bstep1" line within the 30 frames.
    b->SetActive(true);
    t.Frames(30);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "astep2"), 0);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "bstep1"), 0);
}

TEST(Scene, DestroyedObjectsAreFoundUntilTheFrameEnds) {
    Journal j;
    struct Killer : Component {
        std::vector<bool> seen;
        void Tick() override {
            GameObject* v = scene().Find("victim");
            // Destroys in the second frame and looks again straight after. The second entry is
            // therefore still true, and the first false one comes in the third frame.
            if (v && time().frameCount == 2) scene().Destroy(*v);
            seen.push_back(scene().Find("victim") != nullptr);
        }
    };
    struct Watcher : Component {
        std::vector<bool> seen;
        void LateTick() override { seen.push_back(scene().Find("victim") != nullptr); }
    };
    Killer* k = nullptr;
    Watcher* w = nullptr;
    // A Ref turns false when its target is gone, so it can be tested after the destruction. The
    // raw pointers k and w are good to read because their objects are never destroyed.
    Ref<GameObject> victimRef;
    Ref<Recorder> recorderRef;
    TestRuntime t([&](Scene& s) {
        k = &s.CreateObject("killer").AddComponent<Killer>();
        GameObject& v = s.CreateObject("victim");
        v.SetTag("Enemy");
        recorderRef = &v.AddComponent<Recorder>(j, "victim");
        // Only the victim is passed to Destroy; this child checks that the objects below it go
        // with it.
        s.CreateObject("child", &v);
        w = &s.CreateObject("watcher").AddComponent<Watcher>();
        victimRef = &v;
    });
    t.Frames(3);
    EXPECT_EQ(k->seen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(w->seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(t.scene().Find("child"), nullptr);
    EXPECT_EQ(t.scene().FindWithTag("Enemy"), nullptr);
    // It was disabled as it went.
    EXPECT_EQ(j.lines.back(), "victim:Disable");
}

TEST(Scene, ActivationDrivesEnableAndDisable) {
    Journal j;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    TestRuntime t([&](Scene& s) {
        parent = &s.CreateObject("p");
        child = &s.CreateObject("c", parent);
        child->AddComponent<Recorder>(j, "c");
        // The child's own flag stays true while an inactive parent makes it inactive in the
        // hierarchy. Its component gets no OnCreate until the first time it becomes active.
        parent->SetActive(false);  // inside the build: nothing is created yet
    });
    EXPECT_TRUE(j.lines.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    t.runtime.Frame(0.01);
    EXPECT_TRUE(j.lines.empty());  // inactive: no first run, no tick
    // Creation and enabling happen inside this call, with no frame between; only the first run
    // waits for the next one.
    parent->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:Create", "c:Enable"}));
    j.Clear();
    t.runtime.Frame(0.01);
    // Only the first line is compared, since the lines after it depend on how much physics time
    // has built up.
    EXPECT_EQ(j.lines.front(), "c:FirstRun");
    j.Clear();
    child->GetComponent<Recorder>()->SetEnabled(false);
    child->GetComponent<Recorder>()->SetEnabled(true);
    parent->SetActive(false);
    // Each switch is reported at once and in order. Enabling again does not repeat Create, and
    // deactivating the parent disables the child's component just as SetEnabled(false) does.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:Disable", "c:Enable", "c:Disable"}));
}

// A tick that wakes or puts to sleep a component further on decides whether that one
// ticks in the same pass, however many frames the scene has been asleep around them.
TEST(Scene, ComponentsWokenOrStoppedDuringAPassAreCalledByWhatTheyAreThen) {
    Journal j;
    // Acts once on the targets set from outside between frames and then clears them, so later
    // ticks only log "switch". It is created before both targets, which puts its tick ahead of
    // theirs in the pass.
    struct Switcher : Component {
        Journal* j;
        Component* wake = nullptr;
        Component* stop = nullptr;
        explicit Switcher(Journal& journal) : j(&journal) {}
        void Tick() override {
            j->Add("switch");
            if (wake) wake->SetEnabled(true);
            if (stop) stop->SetEnabled(false);
            wake = stop = nullptr;
        }
    };
    Switcher* sw = nullptr;
    Recorder *later = nullptr, *sleeper = nullptr;
    TestRuntime t([&](Scene& s) {
        // Many sleeping candidates between them, as pools and menus are.
        for (int i = 0; i < 20; ++i) s.CreateObject("idle").AddComponent<Recorder>(j, "idle").SetEnabled(false);
        sw = &s.CreateObject("a").AddComponent<Switcher>(j);
        later = &s.CreateObject("b").AddComponent<Recorder>(j, "b");
        sleeper = &s.CreateObject("c").AddComponent<Recorder>(j, "c");
    });
    t.runtime.Frame(0.001);  // all first runs are done
    later->SetEnabled(false);
    t.runtime.Frame(0.001);
    j.Clear();
    sw->wake = later;
    sw->stop = sleeper;
    t.runtime.Frame(0.001);
    // b is woken before its turn and ticks in this same pass, with no FirstRun because it had that
    // in the first frame. c is stopped before its turn and gets neither tick nor late tick.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"switch", "b:Enable", "c:Disable", "b:Tick", "b:LateTick"}));
    j.Clear();
    t.runtime.Frame(0.001);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"switch", "b:Tick", "b:LateTick"}));
    // Asleep and awake again before the lists' next passes: called once, in its place.
    later->SetEnabled(false);
    // c is woken before b, yet b still ticks first: the order is that of creation, not of waking.
    sleeper->SetEnabled(true);
    later->SetEnabled(true);
    j.Clear();
    t.runtime.Frame(0.001);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"switch", "b:Tick", "c:Tick", "b:LateTick", "c:LateTick"}));
}

// A component is called for the callbacks it fills and dropped from those it leaves
// empty, each on its own: one that only ticks keeps ticking in its place among the
// others, frame after frame and after it sleeps and wakes again.
TEST(Scene, ComponentsLeavingSomeCallbacksEmptyKeepTheRest) {
    Journal j;
    struct OnlyPhysics : Component {
        Journal* j;
        explicit OnlyPhysics(Journal& journal) : j(&journal) {}
        void PhysicsStep() override { j->Add("p:Physics"); }
    };
    struct OnlyTick : Component {
        Journal* j;
        explicit OnlyTick(Journal& journal) : j(&journal) {}
        void Tick() override { j->Add("t:Tick"); }
    };
    struct OnlyLate : Component {
        Journal* j;
        explicit OnlyLate(Journal& journal) : j(&journal) {}
        void LateTick() override { j->Add("l:LateTick"); }
    };
    // Fills no callback and so must add no line. One stands at each end of the creation order,
    // around the components that do.
    struct Mark : Component {};
    OnlyTick* ticker = nullptr;
    TestRuntime t([&](Scene& s) {
        s.CreateObject("m").AddComponent<Mark>();
        s.CreateObject("a").AddComponent<Recorder>(j, "a");
        s.CreateObject("p").AddComponent<OnlyPhysics>(j);
        ticker = &s.CreateObject("t").AddComponent<OnlyTick>(j);
        s.CreateObject("l").AddComponent<OnlyLate>(j);
        s.CreateObject("m").AddComponent<Mark>();
        s.CreateObject("b").AddComponent<Recorder>(j, "b");
    });
    // A pass goes through all components before the next pass begins, each in creation order.
    // Frames of 0.02 s hold exactly one physics step, so the same list fits each frame.
    const std::vector<std::string> frame{"a:Physics", "p:Physics", "b:Physics", "a:Tick",
                                         "t:Tick",    "b:Tick",    "a:LateTick", "l:LateTick",
                                         "b:LateTick"};
    t.runtime.Frame(0.02);  // first runs
    for (int i = 0; i < 3; ++i) {
        j.Clear();
        t.runtime.Frame(0.02);
        EXPECT_EQ(j.lines, frame) << "frame " << i;
        // Sleeping and waking between two frames must leave the ticker between a and b in the two
        // rounds that follow.
        if (i == 0) {
            ticker->SetEnabled(false);
            ticker->SetEnabled(true);
        }
    }
}

// The call and type lists are kept up as components come and go: a component that
// wakes again is called in its place by creation order, not last, and a look-up made
// earlier sees the ones that joined since and not the ones that left.
TEST(Scene, ListsFollowComponentsThatComeGoAndWakeAgain) {
    Journal j;
    Recorder *a = nullptr, *b = nullptr;
    TestRuntime t([&](Scene& s) {
        a = &s.CreateObject("a").AddComponent<Recorder>(j, "a");
        b = &s.CreateObject("b").AddComponent<Recorder>(j, "b");
        s.CreateObject("c").AddComponent<Recorder>(j, "c");
    });
    Scene& s = t.scene();
    auto ids = [&] {
        std::vector<std::string> out;
        // Passing true takes in disabled components as well, so a stays in this list while it is
        // asleep and missing from the ticks.
        for (const Recorder* r : s.FindObjectsOfType<Recorder>(true)) out.push_back(r->id);
        return out;
    };
    // Runs a real frame on each call, so calling it also completes pending first runs and
    // destructions. The number and order of calls matter to the expectations below.
    auto ticks = [&] {
        j.Clear();
        t.runtime.Frame(0.001);
        std::vector<std::string> out;
        for (const std::string& l : j.lines)
            if (l.ends_with(":Tick")) out.push_back(l.substr(0, l.find(':')));
        return out;
    };
    t.runtime.Frame(0.001);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
    a->SetEnabled(false);
    s.Destroy(b->gameObject());
    EXPECT_EQ(ticks(), (std::vector<std::string>{"b", "c"}));  // gone at the frame's end
    EXPECT_EQ(ticks(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c"}));
    s.CreateObject("d").AddComponent<Recorder>(j, "d");
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c", "d"}));
    ticks();  // d's first run
    a->SetEnabled(true);
    EXPECT_EQ(ticks(), (std::vector<std::string>{"a", "c", "d"}));
    // An object destroyed after one frame still ticks in the next and goes at its end. Each e thus
    // overlaps the one after it, and after the loop only the last is left, to tick once more.
    for (int i = 0; i < 3; ++i) {
        GameObject& e = s.CreateObject("e");
        e.AddComponent<Recorder>(j, "e");
        ticks();
        s.Destroy(e);
    }
    EXPECT_EQ(ticks(), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(ticks(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(Scene, LookUps) {
    struct Marker : Component {};
    struct Other : Component {};
    TestRuntime t([](Scene& s) {
        GameObject& root = s.CreateObject("root");
        GameObject& a = s.CreateObject("a", &root);
        a.SetTag("Gate");
        GameObject& b = s.CreateObject("b", &a);
        b.SetTag("Gate");
        b.AddComponent<Marker>();
        s.CreateObject("c", &b).AddComponent<Marker>();
        s.CreateObject("d", &b);
        GameObject& hidden = s.CreateObject("hidden", &root);
        hidden.SetTag("Gate");
        hidden.AddComponent<Other>();
        hidden.SetActive(false);
    });
    Scene& s = t.scene();
    GameObject* root = s.Find("root");
    ASSERT_NE(root, nullptr);
    // Three objects carry the tag: a, b below it, and the inactive one. The first in creation
    // order is returned.
    EXPECT_EQ(s.FindWithTag("Gate")->name(), "a");
    EXPECT_EQ(s.FindAllWithTag("Gate").size(), 2u);  // inactive objects are not found
    EXPECT_EQ(s.Find("hidden"), nullptr);
    EXPECT_NE(s.Find("hidden", true), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Other>(true), nullptr);
    // The search upwards starts at the object itself, so b finds its own Marker.
    EXPECT_EQ(s.Find("b")->GetComponentInParent<Marker>(), s.Find("b")->GetComponent<Marker>());
    EXPECT_EQ(s.Find("d")->GetComponentInParent<Marker>(), s.Find("b")->GetComponent<Marker>());  // from up the tree
    EXPECT_EQ(s.Find("a")->GetComponentInParent<Marker>(), nullptr);  // never from below
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root->FindDescendant("b")->name(), "b");
    EXPECT_NE(s.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(s.FindObjectOfType<Other>(), nullptr);
}

// A type look-up answers for each component of a concrete type as a dynamic_cast would,
// whichever component of that type it met first: a type reached through a second base
// sits away from the component's start, and two scenes keep their own answers.
TEST(Scene, TypeLookUpsFindEachPartAsACastWould) {
    struct Shown {
        virtual ~Shown() = default;
        bool isActiveAndEnabled() const { return true; }
        int id = 0;
    };
    struct Plain : Component {
        // Makes Plain larger, so that Shown lies further from the start in OtherShownPart than in
        // ShownPart. One offset used for both types would give wrong pointers.
        int padding[5] = {};
    };
    struct ShownPart : Component, Shown {};
    struct OtherShownPart : Plain, Shown {};
    for (int scene = 0; scene < 2; ++scene) {
        std::vector<Shown*> made;
        TestRuntime t([&](Scene& s) {
            for (int i = 0; i < 3; ++i) {
                GameObject& o = s.CreateObject("o");
                o.AddComponent<Plain>();
                // The conversion to Shown* is done by the compiler here, which makes these
                // pointers the reference that the look-up's results must equal.
                made.push_back(&o.AddComponent<ShownPart>());
                if (scene == 1) made.push_back(&o.AddComponent<OtherShownPart>());
            }
        });
        std::vector<Shown*> found = t.scene().FindObjectsOfType<Shown>(true);
        EXPECT_EQ(found, made) << "scene " << scene;
        // Plain also counts where it is a base: the second round has three Plain components and
        // three OtherShownPart ones, which makes six.
        EXPECT_EQ(t.scene().FindObjectsOfType<Plain>(true).size(), scene == 0 ? 3u : 6u);
        // Those made later are found as they are.
        Shown& late = t.scene().CreateObject("late").AddComponent<OtherShownPart>();
        made.push_back(&late);
        // In the first round OtherShownPart appears only now, after a look-up for Shown has
        // already been answered, so the earlier answer must not hide the new type.
        EXPECT_EQ(t.scene().FindObjectsOfType<Shown>(true), made) << "scene " << scene;
    }
}

TEST(Scene, SceneLoadRebuildsEverythingButKeepsTheStore) {
    struct Counter : Component {
        int* made;
        explicit Counter(int& m) : made(&m) {}
        void OnCreate() override { ++*made; }
    };
    int made = 0;
    Runtime rt(PreferencesStore{}, 1);
    rt.RegisterScene("Main", [&](Scene& s) { s.CreateObject("thing").AddComponent<Counter>(made); });
    rt.LoadSceneNow("Main");
    Ref<GameObject> before = rt.scene().Find("thing");
    rt.prefs().SetInt("Gold", 5);
    // Unlike LoadSceneNow, this only asks for the load. The old scene and its objects live until
    // the next Frame call.
    rt.LoadScene("Main");
    EXPECT_TRUE(before);  // not before the next frame
    rt.Frame(0.01);
    EXPECT_FALSE(before);
    // One creation for each load. The preferences belong to the runtime rather than to the scene,
    // so the stored value outlives the rebuild.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(rt.scene().objects().size(), 1u);
    EXPECT_EQ(rt.prefs().GetInt("Gold"), 5);
}

TEST(Scene, ApplicationEventsReachLiveComponents) {
    Journal j;
    TestRuntime t([&](Scene& s) {
        s.CreateObject("a").AddComponent<Recorder>(j, "a");
        GameObject& off = s.CreateObject("off");
        off.AddComponent<Recorder>(j, "off");
        off.SetActive(false);
    });
    // Drops a's Create and Enable lines. No frame has run yet, so the events below reach a
    // component that has not had its first run.
    j.Clear();
    t.runtime.Pause(true);
    t.runtime.Focus(false);
    t.runtime.Quit();
    t.runtime.Quit();  // once only
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Pause", "a:Blur", "a:Quit"}));
    EXPECT_TRUE(t.runtime.quitRequested());
}

TEST(Template, TunedCopiesAtAPoseOrUnderAParent) {
    struct Speed : Component {
        float speed = 0;
        // The start value of -1 tells a component that was never created from one created while
        // its speed was still 0.
        float seenAtCreate = -1;
        void OnCreate() override { seenAtCreate = speed; }
    };
    struct Tuning {
        float speed = 3;
    };
    auto tmpl = MakeTemplate<Tuning>("Runner", {}, [](Scene& s, GameObject* parent, const Tuning& tu) -> GameObject& {
        GameObject& root = s.CreateObject("Runner", parent);
        root.SetLocalPosition({0, 0, 1});
        // Set after AddComponent returns, yet OnCreate sees it, because creation waits until the
        // build function is done.
        root.AddComponent<Speed>().speed = tu.speed;
        s.CreateObject("Hat", &root).SetLocalPosition({0, 2, 0});
        return root;
    });
    TestRuntime t;
    GameObject& a = tmpl->Instantiate(t.scene(), {5, 0, 0}, EulerDegrees(0, 90, 0));
    EXPECT_FLOAT_EQ(a.GetComponent<Speed>()->seenAtCreate, 3);  // fields were set before creation
    // The given pose replaces the root's own (0, 0, 1), so the hat is at (5, 0, 0) + (0, 2, 0). A
    // turn about the y axis does not move an offset along that axis.
    EXPECT_NEAR(glm::distance(a.FindChild("Hat")->position(), Vec3(5, 2, 0)), 0, 1e-5);
    // Read when a copy is made: b gets 7, while a, made earlier, keeps its 3.
    tmpl->tuning.speed = 7;
    GameObject& parent = t.scene().CreateObject("parent");
    parent.SetPosition({0, 10, 0});
    GameObject& b = tmpl->Instantiate(t.scene(), parent);
    EXPECT_EQ(b.parent(), &parent);
    // Under a parent the root keeps the local position set in the build: (0, 10, 0) + (0, 0, 1).
    EXPECT_NEAR(glm::distance(b.position(), Vec3(0, 10, 1)), 0, 1e-5);
    EXPECT_FLOAT_EQ(b.GetComponent<Speed>()->seenAtCreate, 7);
    EXPECT_FLOAT_EQ(a.GetComponent<Speed>()->speed, 3);
}

}  // namespace
}  // namespace rw
