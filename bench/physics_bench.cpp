// The physics world's cost per fixed step with 60 dynamic bodies (spheres, capsules
// with an offset centre and boxes, as characters, enemies and missiles are) and 40
// static triggers (droplets and gates), over 1 500 steps, events included. Reports
// microseconds per step.
//   /0  a run: 40 enemies along a 120-unit path sweep across the lane; 20 missiles
//       fly along it through the triggers, and one that hits an enemy switches its
//       collider off and is sent again a second later (as pooled missiles are); no
//       gravity or floor, as the run's bodies
//   /1  a pile-up: every body on a ground under gravity with friction, six to a ring
//       chasing round it, so that they jam: the heaviest case, not a real level
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/runtime.h"

namespace {

constexpr int kBodies = 60;
constexpr int kTriggers = 40;
constexpr int kSteps = 1500;
constexpr float kPathLength = 120;
constexpr float kLane = 2.5f;  // half the lane's width

struct Mover : rw::Component {
    enum class Kind { Sweeper, Runner, Ringer } kind = Kind::Sweeper;
    float speed = 1, phase = 0, radius = 0, home = 0;
    float parked = 0;  // seconds a burst runner waits before it flies again
    long long entries = 0, contacts = 0;
    rw::RigidBody* rb = nullptr;
    rw::Collider* coll = nullptr;

    void OnFirstRun() override {
        rb = gameObject().GetComponent<rw::RigidBody>();
        coll = gameObject().GetComponent<rw::Collider>();
        if (kind == Kind::Runner) coll->SetEnabled(false);  // parked until first sent
    }
    void Relaunch(float t) {
        gameObject().SetPosition({kLane * std::sin(phase + t), 0.6f, 0});
        coll->SetEnabled(true);
    }
    void PhysicsStep() override {
        const float t = static_cast<float>(time().time);
        const rw::Vec3 p = gameObject().position();
        switch (kind) {
            case Kind::Sweeper: {
                const rw::Vec3 goal{kLane * std::sin(speed * t + phase), p.y, home};
                rb->SetVelocity((goal - p) * 5.0f);
                break;
            }
            case Kind::Runner: {
                if (parked > 0) {
                    parked -= time().deltaTime;
                    if (parked <= 0) Relaunch(t);
                    return;
                }
                if (p.z > kPathLength) {
                    Relaunch(t);
                    return;
                }
                const float lateral = kLane * 0.6f * std::sin(phase + 0.5f * t);
                rb->SetVelocity({(lateral - p.x) * 5.0f, 0, speed});
                break;
            }
            case Kind::Ringer: {
                const float a = phase + speed * t;
                rw::Vec3 v = (rw::Vec3{radius * std::cos(a), p.y, radius * std::sin(a)} - p) * 4.0f;
                v.y = rb->velocity().y;  // gravity keeps them on the ground
                rb->SetVelocity(v);
                break;
            }
        }
    }
    void OnTrigger(rw::Collider&) override { ++entries; }
    void OnContact(rw::Collider&) override {
        ++contacts;
        if (kind != Kind::Runner || parked > 0) return;
        coll->SetEnabled(false);  // burst: it meets nothing more until it is sent again
        rb->SetVelocity({0, 0, 0});
        parked = 1;
    }
};

void AddShape(rw::GameObject& o, int i) {
    switch (i % 3) {
        case 0: o.AddComponent<rw::SphereCollider>(); break;
        case 1: {
            auto& c = o.AddComponent<rw::CapsuleCollider>();
            c.SetHeight(1.2f);
            c.SetCenter({0, 0.1f, 0});
            break;
        }
        default: o.AddComponent<rw::BoxCollider>().SetSize({0.8f, 0.8f, 0.8f});
    }
}

void BuildRun(rw::Scene& s) {
    for (int i = 0; i < kBodies; ++i) {
        auto& o = s.CreateObject("body");
        const bool runner = i % 3 == 2;
        const float z = runner ? 0 : kPathLength * i / kBodies;
        o.SetPosition({runner ? kLane * (i % 5 - 2) * 0.45f : kLane * std::sin(i * 1.3f), 0.6f, z});
        auto& rb = o.AddComponent<rw::RigidBody>();
        rb.SetUseGravity(false);
        rb.SetConstraints(rw::Freeze::Rotation | rw::Freeze::PositionY);
        AddShape(o, i);
        auto& m = o.AddComponent<Mover>();
        m.kind = runner ? Mover::Kind::Runner : Mover::Kind::Sweeper;
        m.parked = runner ? 0.1f * (i / 3) : 0;  // sent one after another
        m.speed = m.kind == Mover::Kind::Runner ? 6.0f + i % 10 : 0.5f + 0.1f * (i % 7);
        m.phase = i * 0.37f;
        m.home = z;
    }
    for (int i = 0; i < kTriggers; ++i) {
        const float z = 1.5f + kPathLength * i / kTriggers;
        if (i % 2) {
            auto& o = s.CreateObject("droplet");
            o.SetPosition({kLane * std::sin(i * 0.8f), 0.8f, z});
            auto& c = o.AddComponent<rw::SphereCollider>();
            c.SetRadius(0.4f);
            c.SetTrigger(true);
        } else {
            auto& o = s.CreateObject("gate");
            o.SetPosition({i % 4 ? kLane * 0.5f : -kLane * 0.5f, 1, z});
            auto& c = o.AddComponent<rw::BoxCollider>();
            c.SetSize({kLane, 2, 0.3f});
            c.SetTrigger(true);
        }
    }
}

void BuildPileUp(rw::Scene& s) {
    auto& ground = s.CreateObject("ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<rw::BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < kBodies; ++i) {
        auto& o = s.CreateObject("body");
        o.SetPosition({std::cos(i * 0.7f) * (2.0f + i % 9), 0.6f, std::sin(i * 0.7f) * (2.0f + i % 9)});
        o.AddComponent<rw::RigidBody>().SetConstraints(rw::Freeze::Rotation);
        AddShape(o, i);
        auto& m = o.AddComponent<Mover>();
        m.kind = Mover::Kind::Ringer;
        m.radius = 1.5f + (i % 10);
        m.speed = 0.3f + 0.05f * (i % 7);
        m.phase = i * 0.37f;
    }
    for (int i = 0; i < kTriggers; ++i) {
        auto& o = s.CreateObject("trigger");
        const float a = i * 0.9f, d = 2.0f + (i % 10);
        o.SetPosition({d * std::cos(a), 0.5f, d * std::sin(a)});
        auto& c = o.AddComponent<rw::SphereCollider>();
        c.SetRadius(0.4f);
        c.SetTrigger(true);
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    const bool pileUp = state.range(0) != 0;
    long long entries = 0, contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rw::Runtime runtime;
        rw::InstallPhysics(runtime);
        runtime.RegisterScene("Bench", pileUp ? BuildPileUp : BuildRun);
        runtime.LoadSceneNow("Bench");
        state.ResumeTiming();
        // One fixed step per frame; the frame loop around it costs next to nothing.
        for (int i = 0; i < kSteps; ++i) runtime.Frame(rw::Time::kFixedStep);
        state.PauseTiming();
        for (auto* m : runtime.scene().FindObjectsOfType<Mover>()) {
            entries += m->entries;
            contacts += m->contacts;
        }
        state.ResumeTiming();
    }
    // Seconds per step (shown with an SI prefix, e.g. 30u = 30 microseconds).
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(kSteps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["trigger_entries"] = static_cast<double>(entries) / state.iterations();
    state.counters["contacts"] = static_cast<double>(contacts) / state.iterations();
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
