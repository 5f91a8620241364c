#pragma once
// Components that put something on screen: a mesh with a material, or a line drawn
// as a camera-facing strip. Drawn while the component is active and enabled and
// `visible` is set.
#include <vector>

#include "platform/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace rw {

class Renderer : public Component {
public:
    MaterialRef sharedMaterial;  // shared with every renderer that holds it
    bool visible = true;

    // This renderer's own material: on first use a copy of the shared one replaces
    // it, so that changes stay on this renderer.
    Material& material();
    bool shown() const { return visible && isActiveAndEnabled(); }

private:
    const Material* owned_ = nullptr;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef m, MaterialRef mat) : mesh(std::move(m)) { sharedMaterial = std::move(mat); }

    MeshRef mesh;
    bool castsShadow = false;  // a soft blob on the ground below it
};

// One point of a camera-facing strip.
struct StripVertex {
    Vec3 position;
    Vec2 uv;  // u along the line, v across (0..1)
    Color color;
};

class LineRenderer : public Renderer {
public:
    enum class TextureMode {
        Stretch,  // u runs 0..1 over the whole line
        Tile,     // u counts world units along the line
    };

    std::vector<Vec3> points;
    bool useWorldSpace = true;  // false: points are local to the object
    float widthMultiplier = 1;
    float startWidth = 1;
    float endWidth = 1;
    Color startColor{};
    Color endColor{};
    TextureMode textureMode = TextureMode::Stretch;

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int n) { points.resize(n > 0 ? n : 0); }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < positionCount()) points[i] = p;
    }
    float length() const;

    // The strip, two vertices per point (left, right) for a triangle strip, turned
    // to face `eye`. `toWorld` places local points (ignored for world-space lines).
    void BuildStrip(Vec3 eye, const Mat4& toWorld, std::vector<StripVertex>& out) const;
};

}  // namespace rw
