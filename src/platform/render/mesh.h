#pragma once
// Triangle meshes kept on the CPU. Renderers share them through shared_ptr; the GL
// renderer uploads a mesh once and again only after Changed() bumps its version.
//
// Winding: a triangle (a, b, c) faces where cross(b - a, c - a) points. Every
// procedural mesh follows it, and the renderer culls the other side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rw {

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;         // one per position, unit length
    std::vector<Color> colors;         // one per position, or empty for white
    std::vector<Vec2> uvs;             // one per position, or empty for (0, 0)
    std::vector<std::uint32_t> indices;  // triangles, three per face

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    const Bounds& bounds() const { return bounds_; }
    std::uint64_t version() const { return version_; }

    // Call after editing the arrays: recomputes the bounds and bumps the version so
    // that the renderer uploads the new data.
    void Changed();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Paints every vertex (replaces the colours).
    void SetColor(Color c);
    // Empty when the mesh can be drawn, else one line saying what is wrong.
    std::string Validate() const;

private:
    Bounds bounds_;
    std::uint64_t version_ = 0;
};

using MeshRef = std::shared_ptr<Mesh>;

// Merges parts into one mesh, each with its own transform and colour (a character
// built from primitives becomes one mesh, one draw).
class MeshBuilder {
public:
    // Appends `part` moved by `transform`; its vertex colours are multiplied by `tint`.
    MeshBuilder& Add(const Mesh& part, const Mat4& transform = Mat4(1), Color tint = {});
    MeshBuilder& Add(const Mesh& part, Vec3 position, Quat rotation = kIdentity, Vec3 scale = Vec3(1),
                     Color tint = {});
    std::size_t vertexCount() const { return mesh_.positions.size(); }
    // The merged mesh; the builder is empty afterwards.
    MeshRef Build(std::string name = "merged");

private:
    Mesh mesh_;
};

}  // namespace rw
