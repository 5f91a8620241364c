/*
 * Turns mouse input into two angles and a wanted distance, then eases the camera's rotation and
 * distance towards them on each late tick. Init seeds that state from the camera's pose, so it has
 * to run before LateTick. LateTick settles the rotation through Turn and the distance after it,
 * and places the camera last because the position is built from both.
 */
#include "devtools/camera_rotate_03.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

namespace {

constexpr float kStep = 0.02f;       // the fixed frame time the speeds are tuned for
constexpr float kIdleStep = 0.005f;  // idle units a frame

// Below min gives min, else above max gives max; safe when min > max.
float ClampInto(float v, float min, float max) { return v < min ? min : v > max ? max : v; }

// The unsigned angle between two directions, in degrees.
float AngleDegrees(Vec3 a, Vec3 b) {
    const float len = glm::length(a) * glm::length(b);
    if (len <= 0) return 0;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / len, -1.0f, 1.0f)));
}

// Normalised linear interpolation of rotations, t clamped into [0, 1], along the
// shorter way round.
Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // A quaternion and its negative are the same rotation; without the flip a negative dot would
    // blend the long way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

}  // namespace

float _CameraRotate_03::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return ClampInto(angle, min, max);
}

void _CameraRotate_03::Init() {
    GameObject& cam = gameObject();
    // Init runs both on enable and on first run; a target made by one run is kept by the next.
    if (!targetObject) {
        GameObject& target = scene().CreateObject(TARGET_OBJECT_NAME);
        target.SetPosition(cam.position() + cam.forward() * averageDistance);
        targetObject = &target;
    }
    currentDistance = desiredDistance = averageDistance;
    rotation = currentRotation = desiredRotation = cam.rotation();
    xDeg = AngleDegrees(axis::right, cam.right());
    yDeg = AngleDegrees(axis::up, cam.up());
    position = targetObject->position() - (rotation * axis::forward * currentDistance + targetOffset);
}

void _CameraRotate_03::Turn(float blend) {
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    desiredRotation = EulerDegrees(yDeg, xDeg, 0);
    currentRotation = gameObject().rotation();
    rotation = Nlerp(currentRotation, desiredRotation, blend);
    gameObject().SetRotation(rotation);
}

void _CameraRotate_03::LateTick() {
    const Input& in = runtime().Service<Input>();
    GameObject* target = targetObject.get();
    if (!target) return;  // the target was destroyed: nothing to orbit

    if (in.MouseButtonHeld(MouseButton::Middle) && in.KeyHeld(Key::LeftAlt) && in.KeyHeld(Key::LeftControl)) {
        desiredDistance += std::abs(desiredDistance) * (in.Axis("Mouse Y") * -kStep * zoomSpeed * 0.125f);
    } else if (in.MouseButtonHeld(MouseButton::Primary)) {
        xDeg += in.Axis("Mouse X") * xSpeed * kStep;
        yDeg -= in.Axis("Mouse Y") * ySpeed * kStep;
        Turn(zoomDampening * kStep);
        idleTimer = 0;
    } else {
        idleTimer += kIdleStep;
        // With rotateOnOff at 1 the wait is about 200 frames, then xSpeed 200 turns 0.6 degrees a
        // frame.
        if (rotateOnOff > 0 && idleTimer > rotateOnOff) xDeg += xSpeed * 0.003f;
        Turn(zoomDampening * kStep * 2);
    }

    // The step scales with the distance: at zoomSpeed 40, a wheel value of 0.1 takes 5 to 4.6.
    desiredDistance -= in.Axis("Mouse ScrollWheel") * kStep * zoomSpeed * std::abs(desiredDistance);
    desiredDistance = ClampInto(desiredDistance, minDistance, maxDistance);
    // The default dampening closes a tenth of the gap each frame: 5 heading for 4.6 becomes 4.96.
    currentDistance += (desiredDistance - currentDistance) * Clamp01(zoomDampening * kStep);
    // The offset is subtracted, so a positive y lowers the camera.
    position = target->position() - (rotation * axis::forward * currentDistance + targetOffset);
    gameObject().SetPosition(position);
}

}  // namespace rw
