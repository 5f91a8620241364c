/*
 * Moves the camera once per frame in LateTick, which first takes off the last shake, then follows
 * the player or glides to the watering place, then adds a new shake. SetMode chooses between the
 * two movements and SetInactive stops both. Each movement keeps its own smoothing velocity, vel or
 * velocity, so the speed of one does not leak into the other.
 */
#include "player/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/time.h"
#include "player/follower_for_player.h"
#include "player/player_controller.h"

namespace rw {

Vec3 SmoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it. With smoothTime 1 and dt 0.5, x is 1 and k about
    // 0.368, so from rest about 0.74 of the distance remains.
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - goal;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    Vec3 next = goal + (change + temp) * k;
    // A positive dot product means the step went past the goal; stopping there with no velocity
    // prevents swinging back.
    if (glm::dot(goal - current, next - goal) > 0) {
        next = goal;
        velocity = Vec3(0);
    }
    return next;
}

// A null follower or parent leaves the earlier targets or watering position in use.
void CameraController::SetMode(bool normal, GameObject* parent, PlayerController* pc, FollowerForPlayer* follower) {
    if (normal) {
        if (follower) {
            cameraTarget = follower->cameraTarget;
            cameraTargetRight = follower->cameraRight;
            cameraTargetLeft = follower->cameraLeft;
            cameraTargetLeftBackwards = follower->cameraLeftBackwards;
            cameraTargetRightBackwards = follower->cameraRightBackwards;
        }
        gameObject().SetLocalRotation(normalRotation);
        playerController = pc;
        isFollowingPlayer = true;
    } else {
        isFollowingPlayer = false;
        isMovingTowardsWateringPosition = true;
        if (parent) wateringPosition = parent->position();
        moveTimer = 0;
    }
}

void CameraController::SetInactive() {
    isFollowingPlayer = false;
    isMovingTowardsWateringPosition = false;
}

void CameraController::Shake(float seconds, float amplitude) {
    shakeLeft = shakeSeconds = seconds;
    shakeAmplitude = amplitude;
}

void CameraController::LateTick() {
    const float dt = time().deltaTime;
    GameObject& cam = gameObject();
    if (shakeOffset != Vec3(0)) {
        cam.SetPosition(cam.position() - shakeOffset);
        shakeOffset = Vec3(0);
    }
    Follow(dt);
    if (shakeLeft <= 0) return;
    shakeLeft -= dt;
    // The old offset is already off, so a finished shake leaves the camera exactly where Follow
    // put it.
    if (shakeLeft <= 0) return;
    // A few quick, uneven swings that die away; no random numbers are drawn.
    const float t = shakeSeconds - shakeLeft, k = shakeAmplitude * shakeLeft / shakeSeconds;
    shakeOffset = cam.rotation() * Vec3(std::sin(t * 71.0f) * k, std::sin(t * 53.0f + 1.3f) * k, 0);
    cam.SetPosition(cam.position() + shakeOffset);
}

void CameraController::Follow(float dt) {
    GameObject& cam = gameObject();
    if (isFollowingPlayer) {
        PlayerController* pc = playerController.get();
        if (!pc || !cameraTarget) return;
        lambda = pc->Lambda;
        bool back = pc->CameraMovingBackwards;
        GameObject* l = (back ? cameraTargetLeftBackwards : cameraTargetLeft).get();
        GameObject* r = (back ? cameraTargetRightBackwards : cameraTargetRight).get();
        // lambda 0 puts the target at the left edge and 1 at the right.
        if (l && r) cameraTarget->SetPosition(l->position() * (1 - lambda) + r->position() * lambda);
        Quat heading = LookRotation(pc->gameObject().forward(), axis::up);
        cam.SetRotation(heading * normalRotation);
        cam.SetPosition(SmoothDamp(cam.position(), cameraTarget->position(), vel, smoothDamp, dt));
    } else if (isMovingTowardsWateringPosition) {
        moveTimer += dt;
        cam.SetPosition(SmoothDamp(cam.position(), wateringPosition, velocity, moveTime, dt));
        // Turns by a share of the remaining angle, 1% for dt 0.02 and moveTime 2, so it slows down
        // near the end and needs the snap below.
        cam.SetRotation(Slerp(cam.rotation(), wateringRotation, dt / moveTime));
        // moveTime is the earliest end, not a deadline: the glide goes on until position and pitch
        // are both close enough.
        if (moveTimer >= moveTime) {
            float pitchDiff = std::fabs(cam.eulerAngles().x - ToEulerDegrees(wateringRotation).x);
            if (glm::distance(cam.position(), wateringPosition) < distanceEqualCloseEnough &&
                pitchDiff < rotationEqualCloseEnough) {
                cam.SetPositionAndRotation(wateringPosition, wateringRotation);
                isMovingTowardsWateringPosition = false;
            }
        }
    }
}

}  // namespace rw
