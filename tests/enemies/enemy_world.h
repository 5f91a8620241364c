#pragma once
// A level's worth of scene for enemy tests: real physics, a straight path along +z
// from the origin (the level raised to the game's 0.6), a main camera behind the
// start, and the real enemy templates built from level records. Missiles are made
// from a small template of their own: a ball with a rigid body, the "Missle" tag and
// a WaterMissle; the character is a capsule tagged "Player".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/enemy_templates.h"
#include "enemies/bat.h"
#include "enemies/dragon.h"
#include "enemies/enemy.h"
#include "enemies/orc.h"
#include "enemies/skeleton.h"
#include "platform/animator/animator.h"
#include "platform/camera.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_list.h"
#include "player/water_missle.h"
#include "support/checks.h"
#include "support/test_runtime.h"

namespace rw::test {

inline constexpr float kStep = 0.02f;     // one physics step per frame
inline constexpr float kPathLength = 100;  // the straight test path
inline constexpr float kLevelHeight = 0.6f;

// Notes the tags of the colliders its object touches.
struct Touches : Component {
    std::vector<std::string> tags;
    void OnContact(Collider& other) override { tags.push_back(other.tag()); }
    bool Touched(const std::string& tag) const {
        for (const auto& t : tags)
            if (t == tag) return true;
        return false;
    }
};

inline EnemyData Record(EnemyKind kind, float at, int level, float startLambda) {
    EnemyData e;
    e.kind = kind;
    e.at = at;
    e.level = level;
    e.startLambda = startLambda;
    return e;
}

struct EnemyWorld {
    TestRuntime t;
    GameObject* level = nullptr;
    Spline* spline = nullptr;
    GameObject* camera = nullptr;
    LevelData data;

    EnemyWorld() {
        content::InstallEnemyModels(t.runtime);
        Scene& s = scene();
        camera = &s.CreateObject("Main Camera");
        camera->SetTag(Camera::MAIN_CAMERA_TAG);
        camera->SetPosition({0, 7, -8});
        camera->AddComponent<Camera>();
        level = &s.CreateObject("Level");
        level->SetPosition({0, kLevelHeight, 0});
        GameObject& path = s.CreateObject("Spline", level);
        spline = &path.AddComponent<Spline>();
        data.path = {{0, 0, 0}, {0, 0, kPathLength}};
        spline->SetPoints(data.path);
    }

    Scene& scene() { return t.scene(); }
    void Build(std::vector<EnemyData> enemies) {
        data.enemies = std::move(enemies);
        content::BuildEnemies(scene(), *level, *spline, data);
    }
    void Steps(int n) { t.Frames(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(std::lround(s / kStep))); }
    double Now() { return t.runtime.time().time; }

    template <class T>
    T* Find() {
        return scene().FindObjectOfType<T>();
    }
    // What drawing the scene does first: the poses and turns left for it.
    void Draw() {
        RenderList list;
        list.Gather(scene(), 1);
    }

    // A missile of `level` fired from just in front of the body's harmful collider,
    // straight at it (the enemies face the start of the path).
    WaterMissle& Missile(int missileLevel, Vec3 from, Vec3 velocity) {
        GameObject& m = scene().CreateObject("Missile");
        m.SetTag("Missle");
        m.SetPosition(from);
        RigidBody& rb = m.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        SphereCollider& c = m.AddComponent<SphereCollider>();
        c.SetRadius(0.2f);
        WaterMissle& w = m.AddComponent<WaterMissle>();
        w.Level = missileLevel;
        w.rigidBody = &rb;
        w.collider = &c;
        rb.SetVelocity(velocity);
        return w;
    }
    WaterMissle& FireAt(EnemyBody& body, int missileLevel) {
        Collider* hit = body.HarmfulCollider();
        Vec3 aim = hit ? hit->gameObject().position() : body.gameObject().position();
        return Missile(missileLevel, aim - Vec3(0, 0, 1.4f), {0, 0, 30});
    }
    // Steps until the missile has burst (at most a second).
    bool UntilBurst(WaterMissle& m) {
        for (int i = 0; i < 50; ++i) {
            Steps(1);
            if (!m.collider->enabled()) return true;
        }
        return false;
    }

    // The character: a capsule tagged "Player" on a dynamic body, as the game's is.
    GameObject& Player(Vec3 at) {
        GameObject& p = scene().CreateObject("Character");
        p.SetTag("Player");
        p.SetPosition(at);
        RigidBody& rb = p.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        rb.SetConstraints(Freeze::Rotation);
        CapsuleCollider& c = p.AddComponent<CapsuleCollider>();
        c.SetRadius(0.4f);
        c.SetHeight(1.6f);
        p.AddComponent<Touches>();
        return p;
    }
};

}  // namespace rw::test
