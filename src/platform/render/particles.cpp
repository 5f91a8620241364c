/*
 * Simulates particles on the CPU and turns them into quads to draw. Play starts a cycle; each
 * shown late tick then ages and moves the living particles, works out what the rate and the bursts
 * owe for the step, and emits it between the last pose and the current one. Once emission has
 * ended and no particle is left, the stop action runs. Local particles are stored in the object's
 * space and take its transform in CollectQuads; world ones take it at birth.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace rw {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979323846f;

// Averages the lengths of the three axis columns, so a scale of (1, 2, 3) counts as 2.
float UniformScale(const Mat4& m) {
    return (glm::length(Vec3(m[0])) + glm::length(Vec3(m[1])) + glm::length(Vec3(m[2]))) / 3;
}

Mat4 LerpPose(const Mat4& a, const Mat4& b, float t) {
    // Only the position needs to move between frames; the rotation is the new one.
    Mat4 m = b;
    m[3] = a[3] + (b[3] - a[3]) * t;
    return m;
}
}  // namespace

void ParticleSystem::OnCreate() {
    if (randomSeed == 0) {
        // With no seed given, one comes from the object's name and the scene's component count, so
        // that systems sharing a name can still differ.
        std::uint64_t h = std::hash<std::string>{}(gameObject().name());
        seed_ = h ^ (scene().componentCount() * 0x9E3779B97F4A7C15ull);
    } else {
        seed_ = randomSeed;
    }
    // Dropping the generator makes the next emission create it from the new seed.
    random_.reset();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    playing_ = emitting_ = actionPending_ = false;
    particles_.clear();
    // Forgetting the pose keeps a system enabled again elsewhere from drawing a trail from its old
    // place.
    havePose_ = false;
}

// Nothing in the game reads its particles: with nothing to show them to (a headless
// run), they are not made at all.
void ParticleSystem::LateTick() {
    if (runtime().backend().Shows())
        Simulate(time().deltaTime);
    else
        SkipLateTicksWhileUnshown();
}

void ParticleSystem::SetOneShotBurst(int count, float sphereRadius, float cycle) {
    looping = false;
    playOnAwake = false;
    duration = cycle;
    rateOverTime = 0;
    // The burst sits at time 0, so it fires on the first simulated step after Play.
    bursts = {{0, count}};
    shape = Shape::Sphere;
    radius = sphereRadius;
}

void ParticleSystem::Play(bool withChildren) {
    if (withChildren) {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>()) p->Play(false);
        return;
    }
    playing_ = true;
    actionPending_ = true;
    // A looping system that is already emitting keeps its place in the cycle; a one-shot starts
    // over.
    if (emitting_ && looping) return;
    emitting_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    if (!havePose_) {
        lastPose_ = gameObject().localToWorld();
        havePose_ = true;
    }
}

void ParticleSystem::Stop(bool withChildren) {
    if (withChildren) {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) p->Stop(false);
        return;
    }
    // Living particles play out, and actionPending_ stays set, so the stop action still runs once
    // they are gone.
    playing_ = emitting_ = false;
}

void ParticleSystem::Clear(bool withChildren) {
    if (withChildren) {
        for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) p->Clear(false);
        return;
    }
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Mat4 now = gameObject().localToWorld();
    // Equal poses, a zero step and fraction 1 give every particle age 0 at the current pose. This
    // works without Play.
    EmitAt(count, now, now, 0, 1);
}

void ParticleSystem::FireBursts(float from, float to, float offset, float dt) {
    // The range is half open, so a burst on the border of two steps fires once. The second value
    // is its place within the step: time 0.05 with from 0.04, offset 0 and dt 0.02 gives 0.5.
    for (const Burst& b : bursts)
        if (b.time >= from && b.time < to && b.count > 0) due_.push_back({b.count, (offset + b.time - from) / dt});
}

void ParticleSystem::Simulate(float dt) {
    // Also protects the divisions by dt below.
    if (dt <= 0) return;
    const Mat4 pose = gameObject().localToWorld();
    if (!havePose_) {
        lastPose_ = pose;
        havePose_ = true;
    }

    // Move and age what is alive.
    Vec3 g = Vec3(0, -kGravity * gravity, 0);
    if (simulationSpace == Space::Local) {
        // Gravity pulls down in the world, whichever way the object is turned.
        g = Vec3(glm::inverse(pose) * Vec4(g, 0));
    }
    // Clamped so that strong drag stops a particle instead of reversing it: drag 10 over 0.2 s
    // would give -1.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, and i stays put so that it is processed too. Order
            // is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    if (emitting_) {
        const float cycle = std::max(duration, 1e-3f);
        const float from = cycleTime_, end = cycleTime_ + dt;
        // The fraction carries over: rate 25 at 0.1 s steps owes 2.5, emits 2, and the 0.5 left
        // makes the next step emit 3.
        emitDebt_ += std::max(rateOverTime, 0.0f) * dt;
        int owed = static_cast<int>(emitDebt_);
        emitDebt_ -= owed;
        due_.clear();
        if (end < cycle) {
            FireBursts(from, end, 0, dt);
            cycleTime_ = end;
        } else if (looping) {
            // Wrap as many whole cycles as the step spans (a long frame).
            FireBursts(from, cycle, 0, dt);
            // With a cycle of 1, from 0.9 and a step of 2.3, offset starts at 0.1 and left at 2.2.
            // Two whole cycles fire, then the remaining 0.2 starts the next one at offset 2.1.
            float offset = cycle - from, left = end - cycle;
            while (left >= cycle) {
                FireBursts(0, cycle, offset, dt);
                offset += cycle;
                left -= cycle;
            }
            FireBursts(0, left, offset, dt);
            cycleTime_ = left;
        } else {
            FireBursts(from, cycle, 0, dt);
            // Rate emission stops with the cycle: count only the part inside it.
            owed = static_cast<int>(std::floor(owed * std::clamp((cycle - from) / dt, 0.0f, 1.0f)));
            cycleTime_ = cycle;
            emitting_ = false;
        }
        // Emission comes after the ageing loop because EmitAt gives newborns their own share of
        // the step; the loop would age them twice.
        EmitAt(owed, lastPose_, pose, dt, -1);
        for (const Due& d : due_) EmitAt(d.count, lastPose_, pose, dt, d.at);
    }
    lastPose_ = pose;

    if (actionPending_ && !emitting_ && particles_.empty()) {
        // Cleared before acting, so the action runs once per Play.
        actionPending_ = false;
        playing_ = false;
        switch (stopAction) {
            case StopAction::None:
                break;
            case StopAction::Disable:
                gameObject().SetActive(false);
                break;
            case StopAction::Destroy:
                scene().Destroy(gameObject());
                break;
        }
    }
}

void ParticleSystem::EmitAt(int count, const Mat4& from, const Mat4& to, float dt, float at) {
    // What exceeds the room under maxParticles is dropped, not owed to a later step.
    count = std::min(count, std::max(maxParticles, 0) - particleCount());
    if (count <= 0) return;
    Random& random = random_ ? *random_ : random_.emplace(seed_);
    for (int k = 0; k < count; ++k) {
        // A burst is born all at once; rate emission is spread over the step so that
        // a moving emitter leaves a trail rather than clumps.
        float f = at >= 0 ? at : (k + 0.5f) / count;
        float age = (1 - f) * dt;
        const Mat4 at = LerpPose(from, to, f);

        Vec3 pos, dir;
        if (shape == Shape::Sphere) {
            Vec3 d;
            do {
                d = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
            } while (glm::dot(d, d) > 1 || glm::dot(d, d) < 1e-6f);
            dir = glm::normalize(d);
            pos = d * radius;
        } else {
            float spin = random.Range(0.0f, 2 * kPi);
            float r = std::sqrt(random.Value());  // uniform over the base disc
            Vec3 radial{std::cos(spin), std::sin(spin), 0};
            // The tilt grows from the axis to the rim: with angle 30, a particle born halfway out
            // leans 15 degrees.
            float tilt = glm::radians(std::clamp(angle, 0.0f, 90.0f)) * r;
            pos = radial * (radius * r);
            dir = axis::forward * std::cos(tilt) + radial * std::sin(tilt);
        }

        Particle p;
        // A lifetime above zero keeps the age / lifetime divisions valid.
        p.lifetime = std::max(random.Range(startLifetime.min, startLifetime.max), 1e-3f);
        float speed = random.Range(startSpeed.min, startSpeed.max);
        p.size = random.Range(startSize.min, startSize.max);
        p.color = Mix(startColor, startColor2, random.Value());
        p.age = 0;
        if (simulationSpace == Space::World) {
            // Scale is fixed into speed and size at birth, as CollectQuads leaves world particles
            // unscaled.
            float s = UniformScale(at);
            p.position = Vec3(at * Vec4(pos, 1));
            Vec3 wd = Vec3(at * Vec4(dir, 0));
            p.velocity = (glm::length(wd) > 1e-8f ? glm::normalize(wd) : dir) * speed * s;
            p.size *= s;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        if (age > 0 && age < p.lifetime) {
            p.age = age;
            p.position += p.velocity * age;
        }
        particles_.push_back(p);
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.color;
    if (colorOverLifetime.empty()) return c;
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const auto& keys = colorOverLifetime;
    // The first key's colour holds before its time, and the last key's after its own.
    Color k = keys.front().color;
    if (t >= keys.back().time) {
        k = keys.back().color;
    } else {
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (t < keys[i].time) {
                float span = keys[i].time - keys[i - 1].time;
                // Between keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
                float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
                k = t <= keys[i - 1].time ? keys[i - 1].color : Mix(keys[i - 1].color, keys[i].color, f);
                break;
            }
        }
    }
    return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // endSize is a factor on the start size: at 0.5, a particle halfway through its life has 0.75
    // of it.
    return p.size * (1 + (endSize - 1) * t);
}

// Appends to out without clearing it, so several systems can fill one list.
void ParticleSystem::CollectQuads(const Mat4& toWorld, std::vector<ParticleQuad>& out) const {
    const bool local = simulationSpace == Space::Local;
    const float s = local ? UniformScale(toWorld) : 1;
    for (const Particle& p : particles_) {
        Vec3 pos = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
        out.push_back({pos, SizeOf(p) * s, ColorOf(p)});
    }
}

}  // namespace rw
