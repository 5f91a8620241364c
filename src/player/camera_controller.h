#pragma once
// The main camera: behind the character during a run, between the rig's camera
// edges; after a loss between the backward edges; at the farm for the watering.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class FollowerForPlayer;
class PlayerController;

// Critically damped smoothing towards `goal` with smoothing time `smoothTime`,
// keeping `velocity` between calls; never overshoots the goal.
Vec3 SmoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt);

class CameraController : public Component {
public:
    Quat normalRotation = kIdentity;
    Quat wateringRotation = kIdentity;
    Ref<GameObject> cameraTarget;
    Ref<GameObject> cameraTargetRight;
    Ref<GameObject> cameraTargetLeft;
    Ref<GameObject> cameraTargetRightBackwards;
    Ref<GameObject> cameraTargetLeftBackwards;
    float moveTime = 2;
    float moveTimer = 0;
    float smoothDamp = 1;

    void SetMode(bool normal, GameObject* parent, PlayerController* playerController, FollowerForPlayer* follower);
    void SetInactive();
    void LateTick() override;
    // Shakes the view about where it would be, fading over `seconds` (a hit). The
    // following and the glide to the farm go on from the unshaken place.
    void Shake(float seconds, float amplitude);
    bool shaking() const { return shakeLeft > 0; }

    bool following() const { return isFollowingPlayer; }
    bool movingToWatering() const { return isMovingTowardsWateringPosition; }

private:
    bool isFollowingPlayer = false;
    bool isMovingTowardsWateringPosition = false;
    Vec3 wateringPosition{0};
    float distanceEqualCloseEnough = 0.05f;
    float rotationEqualCloseEnough = 0.005f;
    Vec3 velocity{0};
    Ref<PlayerController> playerController;
    Vec3 vel{0};
    float lambda = 0;
    float shakeLeft = 0, shakeSeconds = 0, shakeAmplitude = 0;
    Vec3 shakeOffset{0};

    void Follow(float dt);
};

}  // namespace rw
