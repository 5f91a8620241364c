/*
 * Keeps a mesh's derived data in step with its arrays, checks the arrays, and merges meshes. The
 * arrays are public and nothing watches them, so bounds and version are right only after Changed.
 * MeshBuilder appends transformed copies of parts to one private mesh, and Build hands that mesh
 * over and calls Changed itself.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace rw {

void Mesh::Changed() {
    if (positions.empty()) {
        bounds_ = {};
    } else {
        // Starting from a real vertex keeps the origin out of the box when the mesh lies away from
        // it.
        bounds_.min = bounds_.max = positions[0];
        for (const Vec3& p : positions) {
            bounds_.min = glm::min(bounds_.min, p);
            bounds_.max = glm::max(bounds_.max, p);
        }
    }
    ++version_;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index out of range is skipped here; Validate is what reports it.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // gives the area weighting.
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        // Vertices in no triangle, or whose normals cancel out, have no direction to normalise and
        // point up.
        n = len > 1e-12f ? n / len : axis::up;
    }
}

void Mesh::SetColor(Color c) { colors.assign(positions.size(), c); }

// Reports just the first problem found. Normals are required, while colours and uvs may be empty
// but not of a different length.
std::string Mesh::Validate() const {
    const std::size_t n = positions.size();
    std::string who = "mesh \"" + name + "\": ";
    if (n == 0 || indices.empty()) return who + "has no triangles";
    if (indices.size() % 3 != 0) return who + "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    if (normals.size() != n) return who + "has " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices";
    if (!colors.empty() && colors.size() != n) return who + "has " + std::to_string(colors.size()) + " colours for " + std::to_string(n) + " vertices";
    if (!uvs.empty() && uvs.size() != n) return who + "has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
    auto bad = std::find_if(indices.begin(), indices.end(), [n](std::uint32_t i) { return i >= n; });
    if (bad != indices.end()) return who + "index " + std::to_string(*bad) + " is out of range (" + std::to_string(n) + " vertices)";
    for (const Vec3& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return who + "has a position that is not finite";
    return {};
}

namespace {

// Room for `more` elements, grown as push_back grows but once for a whole part.
template <class T>
void MakeRoom(std::vector<T>& v, std::size_t more) {
    const std::size_t need = v.size() + more;
    // Reserving the bare need could reallocate on every Add. With capacity 100 and a need of 120,
    // this reserves 200.
    if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
}

}  // namespace

MeshBuilder& MeshBuilder::Add(const Mesh& part, const Mat4& transform, Color tint) {
    // Taken before any vertex is appended: with 24 vertices present, the part's index 3 becomes
    // 27.
    const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
    MakeRoom(mesh_.positions, part.positions.size());
    MakeRoom(mesh_.normals, part.positions.size());
    MakeRoom(mesh_.colors, part.positions.size());
    MakeRoom(mesh_.uvs, part.positions.size());
    MakeRoom(mesh_.indices, part.indices.size());
    // Normals go through the inverse transpose so that squashed parts stay lit right.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A negative determinant means a mirror, such as scale (-1, 1, 1); triangle (a, b, c) is then
    // written as (a, c, b).
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
    for (std::size_t i = 0; i < part.positions.size(); ++i) {
        mesh_.positions.push_back(Vec3(transform * Vec4(part.positions[i], 1)));
        Vec3 n = i < part.normals.size() ? normalMatrix * part.normals[i] : axis::up;
        float len = glm::length(n);
        mesh_.normals.push_back(len > 1e-12f ? n / len : axis::up);
        // Missing colours, uvs and normals get defaults, so the merged arrays stay one per
        // position.
        Color c = i < part.colors.size() ? part.colors[i] : Color{};
        mesh_.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
        mesh_.uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vec2(0));
    }
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        // A mirroring transform flips the winding; swap to keep faces outward.
        mesh_.indices.push_back(base + part.indices[i]);
        mesh_.indices.push_back(base + part.indices[i + (mirrored ? 2 : 1)]);
        mesh_.indices.push_back(base + part.indices[i + (mirrored ? 1 : 2)]);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Add(const Mesh& part, Vec3 position, Quat rotation, Vec3 scale, Color tint) {
    return Add(part, TRS(position, rotation, scale), tint);
}

MeshRef MeshBuilder::Build(std::string name) {
    auto out = std::make_shared<Mesh>(std::move(mesh_));
    // A fresh mesh also resets name, bounds and version, so the builder can be used again.
    mesh_ = Mesh{};
    out->name = std::move(name);
    out->Changed();
    return out;
}

}  // namespace rw
