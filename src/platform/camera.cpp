/*
 * Converts between world space and screen pixels for a perspective camera. PixelRect turns the
 * fractional viewport into pixels, and the aspect ratio and both point conversions start from it,
 * so they agree on one rectangle. Nothing is cached: the object's pose and the camera's fields are
 * read on each call.
 */
#include "platform/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

Camera* Camera::Main(const Scene& scene) {
    for (auto* c : scene.FindObjectsOfType<Camera>())
        if (c->gameObject().CompareTag(MAIN_CAMERA_TAG)) return c;
    return nullptr;
}

void Camera::PixelRect(int sw, int sh, float& x, float& y, float& w, float& h) const {
    x = viewport.x * sw;
    w = viewport.width * sw;
    h = viewport.height * sh;
    // On a screen 800 pixels high, viewport y 0.5 and height 0.5 give 800 - (400 + 400) = 0, the
    // upper half.
    y = sh - (viewport.y * sh + h);  // from the top
}

float Camera::Aspect(int sw, int sh) const {
    float x, y, w, h;
    PixelRect(sw, sh, x, y, w, h);
    return h > 0 ? w / h : 1.0f;
}

Mat4 Camera::View() const {
    const GameObject& o = gameObject();
    Vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

Mat4 Camera::Projection(int sw, int sh) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(sw, sh), nearClip, farClip);
}

Ray Camera::ScreenPointToRay(Vec2 pixel, int sw, int sh) const {
    float x, y, w, h;
    PixelRect(sw, sh, x, y, w, h);
    float ndcX = ((pixel.x - x) / w) * 2 - 1;
    float ndcY = 1 - ((pixel.y - y) / h) * 2;
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    Vec3 local{ndcX * tanHalf * Aspect(sw, sh), ndcY * tanHalf, 1};
    const GameObject& o = gameObject();
    return {o.position(), glm::normalize(o.rotation() * local)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int sw, int sh) const {
    const GameObject& o = gameObject();
    Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    float x, y, w, h;
    PixelRect(sw, sh, x, y, w, h);
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float z = local.z;
    // Keeps the divisions below finite. The returned z is the unclamped one, so a negative value
    // tells the caller that the point is behind the camera, where x and y come out mirrored.
    if (std::fabs(z) < 1e-6f) z = 1e-6f;
    float ndcX = local.x / (z * tanHalf * Aspect(sw, sh));
    float ndcY = local.y / (z * tanHalf);
    return {x + (ndcX + 1) * 0.5f * w, y + (1 - ndcY) * 0.5f * h, local.z};
}

}  // namespace rw
