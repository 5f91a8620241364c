#pragma once
// Vector and rotation types of the runtime. World axes: +X right, +Y up, +Z forward
// (a left-handed frame); the renderer mirrors it into GL's clip space.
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

// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat EulerDegrees(Vec3 degrees);
inline Quat EulerDegrees(float x, float y, float z) { return EulerDegrees(Vec3{x, y, z}); }
// The inverse of EulerDegrees, each angle in [0, 360).
Vec3 ToEulerDegrees(Quat q);
// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat LookRotation(Vec3 forward, Vec3 up = axis::up);
Quat AngleAxisDegrees(float degrees, Vec3 axis);

Vec3 Lerp(Vec3 a, Vec3 b, float t);       // t clamped to [0, 1]
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
Quat Slerp(Quat a, Quat b, float t);      // t clamped to [0, 1], shortest arc
float Clamp01(float v);
float MoveTowards(float current, float target, float maxDelta);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace rw
