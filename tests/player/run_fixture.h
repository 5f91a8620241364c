#pragma once
// The real main scene with a level made by the test: a straight, flat path (or the
// path it is given) built by the game's own level template, driven through the
// real input path with real physics.
#include <gtest/gtest.h>

#include "content/assets.h"
#include "platform/animator/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera.h"
#include "platform/path/spline.h"
#include "platform/render/particles.h"
#include "platform/ui/widgets.h"
#include "platform/audio/audio_output.h"
#include "content/level_template.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "player/camera_controller.h"
#include "player/follower_for_player.h"
#include "player/game_object_pool.h"
#include "player/player_controller.h"
#include "player/water_missle.h"
#include "support/game_fixture.h"

namespace rw::test {

inline LevelData StraightLevel(float length = 60) {
    LevelData l;
    l.name = "test level";
    l.path = {{0, 0, 0}, {0, 0, length}};
    return l;
}

class RunFixture : public GameFixture {
protected:
    // Starts the game on level index 1 (so the start button starts the run at once)
    // with `level` in its place, ready in the menu.
    void StartWith(const LevelData& level, const std::function<void(PreferencesStore&)>& seed = {}) {
        Start([&](PreferencesStore& s) {
            s.SetInt("CurrentLevel", 1);
            s.SetInt("MaxAvailableLevel", 1);
            if (seed) seed(s);
        });
        content::Assets& assets = rt().Service<content::Assets>();
        gc().Levels[1] = content::MakeLevelTemplate({level, assets.themes[0], content::MakeThemeMaterials(assets.themes[0])});
        gc().ResetLevelAndCharacter();
        Frames(2);
        ASSERT_NE(Player(), nullptr);
    }
    void Run() {
        gc().SetIntroMode();
        ASSERT_EQ(Player()->gameState, GameState::Active);
    }

    PlayerController* Player() { return gc().Player(); }
    PlayerController& pc() { return *gc().Player(); }
    GameObjectPool& pool() {
        return *scene().Find(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME)->GetComponent<GameObjectPool>();
    }
    CameraController& camera() { return *scene().FindObjectOfType<CameraController>(); }
    FollowerForPlayer& rig() { return *gc().LevelObject()->GetComponentInChildren<FollowerForPlayer>(); }
    RigidBody& body() { return *pc().gameObject().GetComponent<RigidBody>(); }

    ScriptedInput in() { return ScriptedInput(rt().Service<Input>()); }
    int Played(const std::string& clip) {
        int n = 0;
        for (const std::string& c : rt().Service<AudioOutput>().played()) n += c == clip;
        return n;
    }
    // Runs frames until `done` holds, at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    float Z() { return pc().gameObject().position().z; }
    float Width() { return static_cast<float>(rt().screen().width); }
    Vec2 SteerPoint() { return {Width() * 0.75f, 700}; }
    Vec2 ChargePoint() { return {Width() * 0.25f, 700}; }
};

}  // namespace rw::test
