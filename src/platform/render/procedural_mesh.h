#pragma once
// Meshes built by code. Each stands on the origin's y axis (centred on the origin
// unless said otherwise), is white, has smooth or flat normals where they belong and
// uvs for tiling textures. Counts below their minimum are raised to it; sizes are
// taken as their absolute values. The default counts are meant for a phone: a
// software rasteriser pays for every triangle, so keep small things coarse.
#include <vector>

#include "platform/render/mesh.h"

namespace rw::meshes {

MeshRef Box(Vec3 size = Vec3(1));
MeshRef Sphere(float radius = 0.5f, int segments = 16, int rings = 10);
// Total height from tip to tip (at least the diameter).
MeshRef Capsule(float radius = 0.5f, float height = 2, int segments = 16, int rings = 4);
MeshRef Cylinder(float radius = 0.5f, float height = 1, int segments = 16);
// Base on y = -height / 2, apex on y = +height / 2.
MeshRef Cone(float radius = 0.5f, float height = 1, int segments = 16);
// Lies in the xz plane around the y axis.
MeshRef Torus(float radius = 0.5f, float tubeRadius = 0.15f, int segments = 24, int sides = 10);
// A water drop: round bottom on y = 0, pointed tip on y = height.
MeshRef Teardrop(float radius = 0.5f, float height = 1.4f, int segments = 16, int rings = 10);
// A flat square in the xz plane facing up, split into cells (ground, tiles).
MeshRef Plane(Vec2 size = Vec2(10), int cells = 1);
// A strip of `width` along a polyline, facing up (a level's drawn path). With a
// thickness the strip gets side walls that far down. u runs across (0..1), v along
// the path in units of the width, so a texture repeats once per square of path.
MeshRef Ribbon(const std::vector<Vec3>& points, float width = 1, float thickness = 0);
// Ribbons of several sizes along the same polyline (a path and the wider ground under
// it), each as Ribbon makes it; the polyline's turns are worked out once.
struct RibbonSize {
    float width = 1, thickness = 0;
};
std::vector<MeshRef> Ribbons(const std::vector<Vec3>& points, const std::vector<RibbonSize>& sizes);

}  // namespace rw::meshes
