#pragma once
// Particle effects, simulated here (in the late frame tick, scaled time) so that
// games and tests see the same particles with or without a window; the renderer only
// draws the quads that CollectQuads gives it.
//
// Emission runs along the object's forward axis (a cone), or out of a sphere. The
// object's scale scales the shape, the speeds and the sizes.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/random.h"
#include "platform/render/material.h"

namespace rw {

// A particle ready to draw: world position, size (world units), colour.
struct ParticleQuad {
    Vec3 position;
    float size;
    Color color;
};

class ParticleSystem : public Component {
public:
    enum class Shape { Cone, Sphere };
    enum class Space { Local, World };  // Local: particles move with the object
    enum class StopAction { None, Disable, Destroy };  // once stopped and empty

    struct Range {
        float min, max;
    };
    struct Burst {
        float time = 0;  // seconds into each cycle
        int count = 10;
    };
    struct ColorKey {
        float time;  // 0 at birth, 1 at death
        Color color;
    };
    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };

    // Main.
    float duration = 1;  // one emission cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    Range startLifetime{1, 1};
    Range startSpeed{3, 3};
    Range startSize{0.3f, 0.3f};
    Color startColor{};
    Color startColor2{};                   // each particle picks a colour between the two
    std::vector<ColorKey> colorOverLifetime;  // multiplies the start colour; empty = none
    float endSize = 1;                     // size multiplier reached at death (from 1)
    float gravity = 0;                     // multiples of 9.81 m/s^2 downwards
    float drag = 0;                        // share of the velocity lost per second
    Space simulationSpace = Space::Local;
    int maxParticles = 1000;
    // Emission.
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<Burst> bursts;
    // Shape.
    Shape shape = Shape::Cone;
    float angle = 25;    // cone half-angle, degrees
    float radius = 0.1f;
    // Drawing: Additive or Alpha shading with a soft dot suits most effects; none
    // draws an additive white soft dot.
    MaterialRef material;
    StopAction stopAction = StopAction::None;
    std::uint32_t randomSeed = 0;  // 0: from the object's name and creation order

    // Makes it a one-shot effect: `count` particles at once from a sphere of `radius`
    // each time it is played, none on its own, over a cycle of `cycle` seconds.
    void SetOneShotBurst(int count, float radius, float cycle);

    // Starts a cycle (a playing looping system goes on as it is); with children,
    // the particle systems below this object too.
    void Play(bool withChildren = true);
    // Ends emission; the particles alive fade out as they would.
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, playing or not.
    void Emit(int count);

    // Played and not yet stopped or finished (a one-shot finishes when its cycle is
    // over and its last particle is gone).
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float playbackTime() const { return cycleTime_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Simulate(float dt);
    // The live particles as world-space quads (`toWorld` places a local-space system).
    void CollectQuads(const Mat4& toWorld, std::vector<ParticleQuad>& out) const;
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateTick() override;

private:
    // `at`: the moment of birth as a share of the step, or below 0 to spread them.
    void EmitAt(int count, const Mat4& from, const Mat4& to, float dt, float at);
    void FireBursts(float from, float to, float offset, float dt);

    std::vector<Particle> particles_;
    // Seeding a generator costs thousands of instructions and a system that never
    // emits (nothing shows it) draws nothing: the generator is made at the first
    // emission, from the seed worked out when the system was made.
    std::optional<Random> random_;
    std::uint64_t seed_ = 1;  // Random's own default, for an emission before OnCreate
    Mat4 lastPose_{1};
    bool havePose_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool actionPending_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    struct Due {
        int count;
        float at;
    };
    std::vector<Due> due_;  // bursts that fall in this step
};

}  // namespace rw
