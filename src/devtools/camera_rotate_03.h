#pragma once
// A mouse-driven orbit camera for looking around a scene: it keeps its camera at a
// distance from a target, orbits while the primary button is held, zooms with the
// wheel (or the middle button with LeftAlt and LeftControl held, dragging), and can
// turn slowly around the target once nothing has touched it for a while.
//
// Speeds are per frame, not per second: 0.02 stands for a fixed frame time, and
// the idle timer grows by 0.005 a frame whatever the frame time.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class _CameraRotate_03 : public Component {
public:
    static constexpr const char* TARGET_OBJECT_NAME = "Cam Target";

    Ref<GameObject> targetObject;  // made at averageDistance in front when missing
    Vec3 targetOffset{0};
    float averageDistance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 200;
    float ySpeed = 200;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    float zoomDampening = 5;
    float rotateOnOff = 0;  // idle units before the idle turn; 0 or less: never

    // Takes the camera's present pose as the start of the orbit; the camera stays put.
    void Init();

    void OnEnable() override { Init(); }
    void OnFirstRun() override { Init(); }
    void LateTick() override;

    // For tests and tools.
    float XDeg() const { return xDeg; }
    float YDeg() const { return yDeg; }
    float CurrentDistance() const { return currentDistance; }
    float DesiredDistance() const { return desiredDistance; }
    float IdleTimer() const { return idleTimer; }

private:
    static float ClampAngle(float angle, float min, float max);
    void Turn(float blend);

    float xDeg = 0;
    float yDeg = 0;
    float currentDistance = 0;
    float desiredDistance = 0;
    Quat currentRotation = kIdentity;
    Quat desiredRotation = kIdentity;
    Quat rotation = kIdentity;
    Vec3 position{0};
    float idleTimer = 0;
};

}  // namespace rw
