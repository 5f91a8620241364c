#include "platform/math.h"

#include <cmath>
#include <cstring>

namespace rw {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

Quat AngleAxisDegrees(float degrees, Vec3 axis) {
    return glm::angleAxis(degrees * kDeg, glm::normalize(axis));
}

Quat EulerDegrees(Vec3 d) {
    // Poses build these every frame: each turn straight from its half angle, and a
    // zero turn (the identity, which changes nothing) skipped.
    auto half = [](float degrees, float& c, float& s) {
        const float h = degrees * kDeg * 0.5f;
        c = std::cos(h);
        s = std::sin(h);
    };
    float c, s;
    Quat q = kIdentity;
    if (d.y != 0) {
        half(d.y, c, s);
        q = Quat(c, 0, s, 0);
    }
    if (d.x != 0) {
        half(d.x, c, s);
        q = q * Quat(c, s, 0, 0);
    }
    if (d.z != 0) {
        half(d.z, c, s);
        q = q * Quat(c, 0, 0, s);
    }
    return q;
}

Vec3 ToEulerDegrees(Quat q) {
    // Decompose R = Ry * Rx * Rz. With m = rotation matrix (column-major glm):
    // m[2][1] = -sin(x); yaw from the forward column, roll from the right/up columns.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float sx = -m[2][1];
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Quat Slerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool MovesOnly(const Mat4& m) {
    static const Mat4 kIdentityMatrix(1);
    // By the bits: a -0 in the matrix would leave other zeros.
    if (std::memcmp(&m, &kIdentityMatrix, 3 * sizeof(Vec4)) != 0 || m[3][3] != 1.0f) return false;
    for (int i = 0; i < 3; ++i)
        if (std::signbit(m[3][i]) || !std::isfinite(m[3][i])) return false;
    return true;
}

Mat4 TRS(Vec3 p, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

}  // namespace rw
