#pragma once
// Conversions between the runtime's math types and Bullet's (physics sources only).
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace rw::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat r) { return btTransform(ToBt(r), ToBt(p)); }
// The shape of a body without solid colliders: it still moves, and meets nothing.
inline btEmptyShape& NoShape() {
    static btEmptyShape shape;
    return shape;
}
// x * 0 is a zero for every finite x and NaN for an infinity or a NaN: one test for all three.
inline bool Finite(Vec3 v) { return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f == 0.0f; }

}  // namespace rw::physics_detail
