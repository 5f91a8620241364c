#pragma once
// A player for the autoplay, benchmarks and screenshots. It plays through the real
// input path, one finger as a person would: a held press on the steering side slid
// sideways, and a held press on the charging side let go once the missile is strong
// enough for the enemy ahead. It reads the level as a player sees it: where droplets,
// gates and enemies stand and how each enemy kind moves.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace rw {
class EnemyBody;
class GameObject;
class GateDuo;
class Runtime;
class Scene;
class PathFollower;
class PlayerController;
class Spline;
}  // namespace rw

namespace rw::app {

class RunBot {
public:
    explicit RunBot(Runtime& runtime, std::uint64_t seed = 1) : rt_(runtime), rng_(seed) {}

    // How far ahead it looks for droplets and gates, in world units.
    float lookAhead = 18;
    // While paused it lets go and leaves the pointer to others.
    bool paused = false;
    // A weaker player: it takes either gate of a pair at random.
    bool randomGates = false;
    // It shoots enemies at all (benchmarks that charge by hand turn this off).
    bool shoots = true;

    // Queues this frame's pointer events; call before each Runtime::Frame.
    void BeforeFrame();

    // The lane fraction it is steering for, or a negative value when it has none.
    float goal() const { return goal_; }
    int presses() const { return presses_; }
    int missilesCast() const { return casts_; }

private:
    // Where the lane is at a distance along the path.
    struct Frame {
        Vec3 point{0};
        Vec3 tangent{0, 0, 1};
        Vec3 right{1, 0, 0};
    };
    // An enemy as the bot tracks it.
    struct Foe {
        Ref<EnemyBody> body;
        float distance = 0;  // along the character's path, for those that stand still
        // A sweeping body's way ahead, one point each physics step, worked out once a frame.
        mutable std::vector<Vec3> track;
        mutable double trackedAt = -1;
    };
    struct Sighting {
        Vec3 position{0};
        float distance = 0;
    };
    enum class Mode { Steer, Charge };

    void Survey(Scene& scene, PlayerController& pc);
    Frame FrameAt(float distance) const;
    float LambdaAt(Vec3 world, float distance) const;
    float NearestDistance(Vec3 world) const;
    // Where an enemy will be `seconds` from now.
    Sighting Predict(const Foe& foe, float seconds) const;
    // Follows a sweeping body as its steering chases its sweeping mark.
    void Track(const Foe& foe) const;

    float ChooseGoal(const PlayerController& pc, float avoid, float foeAt);
    float GateGoal(const PlayerController& pc, float& nearest);
    // Plans the shot at the next enemy: true when it should start charging now;
    // `aim` is the lane to hold meanwhile (negative when there is no shot).
    bool PlanShot(const PlayerController& pc, float& aim);
    float AvoidGoal(const PlayerController& pc, float& nearest);
    float Clearance(float lambda) const;
    // No enemy about to be passed stands across the way from one lane to another.
    bool ClearWay(float from, float to) const;
    // The gate of pair i it takes: the better one, or its random pick.
    bool PicksLeft(std::size_t i, const PlayerController& pc) const;
    const Foe* NextFoe(float from, float within, const EnemyBody* skip = nullptr) const;

    void Press(const PlayerController& pc, bool chargeSide);
    void Release();

    Runtime& rt_;
    std::mt19937_64 rng_;
    bool holding_ = false;
    bool holdingCharge_ = false;
    Vec2 anchor_{0};
    float goal_ = -1;
    int presses_ = 0;
    int casts_ = 0;
    Mode mode_ = Mode::Steer;
    Ref<EnemyBody> prey_;
    float need_ = 0;  // water to spend on the missile being charged
    // The last enemy shot at, and when the missile should have reached it.
    Ref<EnemyBody> shotAt_;
    double shotLands_ = 0;

    // The surveyed level.
    Ref<PlayerController> surveyedFor_;
    const Spline* spline_ = nullptr;
    const PathFollower* follower_ = nullptr;
    float laneWidth_ = 1;
    float rightSign_ = 1;   // which way Lambda grows
    float laneCentre_ = 0;  // sideways offset of the lane's middle from the path
    float castHeight_ = 1;  // of the missile above the path
    float missileLeastRadius_ = 0;  // its hit shape's, however small the drop
    std::vector<Ref<GameObject>> droplets_;
    std::vector<Ref<GateDuo>> gates_;
    std::vector<bool> gateSide_;  // the random player's choice: true is left
    std::vector<float> gateAt_;   // each pair's distance along the path
    std::vector<Foe> foes_;
    // Where the enemies about to be passed will be, found by AvoidGoal each frame.
    struct Spot {
        float lambda, radius;
    };
    std::vector<Spot> spots_;
};

}  // namespace rw::app
