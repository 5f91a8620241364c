#pragma once
// A perspective camera on a scene object. It looks along its object's forward; its
// viewport is a rectangle of the screen in fractions (0..1, origin bottom left).
#include "platform/component.h"
#include "platform/math.h"

namespace rw {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    ViewportRect viewport;
    int depth = 0;           // cameras draw in rising depth order
    Color clearColor{0.4f, 0.6f, 0.9f, 1};
    bool clearsToSky = true;  // draw the scene's sky instead of clearColor

    // The first active camera tagged "MainCamera".
    static Camera* Main(const Scene& scene);

    // Pixel rectangle of the viewport on a screen of this size.
    void PixelRect(int screenW, int screenH, float& x, float& y, float& w, float& h) const;
    float Aspect(int screenW, int screenH) const;
    Mat4 View() const;                                   // world to camera (left-handed)
    Mat4 Projection(int screenW, int screenH) const;     // GL clip space
    // A ray from the camera through a screen point given in pixels from the left and top.
    Ray ScreenPointToRay(Vec2 pixel, int screenW, int screenH) const;
    // Screen pixel (from the left and top) and distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world, int screenW, int screenH) const;
};

}  // namespace rw
