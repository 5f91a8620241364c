#pragma once
// Vector and rotation types of the runtime. World axes: +X right, +Y up, +Z forward
// (a left-handed frame); the renderer mirrors it into GL's clip space.
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace rw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline const Quat kIdentity{1, 0, 0, 0};

// a == b (each part equal as floats: +0 and -0 alike, a NaN never), in one vector
// compare where there is one rather than a branch for each part: for checks made
// every step for every enemy.
inline bool SameTurn(const Quat& a, const Quat& b) {
#if defined(__SSE2__)
    static_assert(sizeof(Quat) == 4 * sizeof(float), "a turn is four packed floats");
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x))) == 0xF;
#else
    return a == b;
#endif
}

// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat EulerDegrees(Vec3 degrees);
inline Quat EulerDegrees(float x, float y, float z) { return EulerDegrees(Vec3{x, y, z}); }
// The inverse of EulerDegrees, each angle in [0, 360).
Vec3 ToEulerDegrees(Quat q);
// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
inline Quat LookRotation(Vec3 forward, Vec3 up = axis::up);
Quat AngleAxisDegrees(float degrees, Vec3 axis);

Vec3 Lerp(Vec3 a, Vec3 b, float t);       // t clamped to [0, 1]
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
Quat Slerp(Quat a, Quat b, float t);      // t clamped to [0, 1], shortest arc
float Clamp01(float v);
float MoveTowards(float current, float target, float maxDelta);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

// Whether `m` is, by the bits, the identity but for its translation, and that is finite
// with parts of +0 or above: the world matrix of an unturned, unscaled level raised
// above the ground. Products with such a matrix come out as sums, to the bit: each
// component's sum is one term among zeros, and its last term is +0 or not zero, which
// leaves no -0 standing. So m * Vec4(p, 1) is p + Vec3(m[3]), m * Vec4(d, 0) is d + 0,
// and m * n, for a finite n whose bottom row is (+0, +0, +0, 1), is n + 0 with m's
// translation added to n's.
bool MovesOnly(const Mat4& m);

inline Quat LookRotation(Vec3 forward, Vec3 up) {
    // Hot (every label and every follower, every frame) and so inline, with its square
    // roots side by side rather than one after the other: right comes from forward as
    // given, its direction does not need forward's length.
    const float len2 = glm::dot(forward, forward);
    if (len2 < 1e-12f) return kIdentity;
    Vec3 r = glm::cross(up, forward);
    float r2 = glm::dot(r, r);
    const Vec3 f = forward * (1.0f / std::sqrt(len2));
    if (r2 < 1e-12f * len2) {
        // Forward parallel to up: any perpendicular right will do.
        r = glm::cross(std::fabs(f.y) < 0.9f ? axis::up : axis::forward, f);
        r2 = glm::dot(r, r);
    }
    r *= 1.0f / std::sqrt(r2);
    // An orthonormal basis gives a unit quaternion (to rounding).
    return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

}  // namespace rw
