/*
 * Supplies a renderer with its own material on request, and turns a chain of points into a
 * triangle strip that faces the viewer. The strip is made in passes over the points: world
 * positions, distances run so far, then a pair of vertices for each point. Width and colour follow
 * distance, so uneven spacing doesn't distort them.
 */
#include "platform/render/renderer.h"

#include "platform/object.h"

namespace rw {

Material& Renderer::material() {
    // owned_ is compared, not dereferenced; a different material put in sharedMaterial no longer
    // matches it and is copied in turn.
    if (!sharedMaterial || sharedMaterial.get() != owned_) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        owned_ = sharedMaterial.get();
    }
    return *sharedMaterial;
}

float LineRenderer::length() const {
    float d = 0;
    for (std::size_t i = 1; i < points.size(); ++i) d += glm::distance(points[i - 1], points[i]);
    return d;
}

void LineRenderer::BuildStrip(Vec3 eye, const Mat4& toWorld, std::vector<StripVertex>& out) const {
    out.clear();
    const std::size_t n = points.size();
    if (n < 2) return;
    std::vector<Vec3> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = useWorldSpace ? points[i] : Vec3(toWorld * Vec4(points[i], 1));
    std::vector<float> along(n, 0);
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::distance(p[i - 1], p[i]);
    const float total = along.back();
    out.reserve(2 * n);
    Vec3 lastSide = axis::right;
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 d = i + 1 < n ? p[i + 1] - p[i] : p[i] - p[i - 1];
        // Inner points take the direction between both neighbours: (0,0), (1,0), (1,1) gives (1,1)
        // at the corner.
        if (i > 0 && i + 1 < n) d = p[i + 1] - p[i - 1];
        Vec3 side = glm::cross(d, eye - p[i]);
        // Looking straight down the line (or two points in one place): keep the last side.
        side = glm::length(side) > 1e-8f ? glm::normalize(side) : lastSide;
        lastSide = side;
        // With zero length the index stands in, avoiding 0/0; n is at least 2 here.
        float t = total > 0 ? along[i] / total : static_cast<float>(i) / (n - 1);
        float half = 0.5f * widthMultiplier * (startWidth + (endWidth - startWidth) * t);
        float u = textureMode == TextureMode::Stretch ? t : along[i];
        Color c = Mix(startColor, endColor, t);
        out.push_back({p[i] - side * half, {u, 0}, c});
        out.push_back({p[i] + side * half, {u, 1}, c});
    }
}

}  // namespace rw
