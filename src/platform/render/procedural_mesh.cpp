/*
 * Builds meshes vertex by vertex from sizes and counts. Each public shape takes absolute sizes,
 * limits its counts, fills a local Builder and returns the shared mesh that Done makes of it.
 * Round shapes with a profile go through Lathe and flat ends through Cap, while the box, cone,
 * torus and plane place their vertices directly. Ribbons take two steps: LineOf works out the
 * turns of the polyline, then RibbonAlong sweeps one size along them, so several sizes can share
 * one line. Triangles are wound by their vertex normals, so vertices must be in place, with
 * outward normals, before the triangles that use them.
 */
#include "platform/render/procedural_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace rw::meshes {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Limits the count from above as well: with a minimum of 3, 2 becomes 3 and 1000 becomes 512. This
// bounds what a shape can cost; a sphere has at most 513 * 513 vertices.
int AtLeast(int v, int min) { return std::clamp(v, min, 512); }

// Vertex adds one entry to each of the three arrays, so they stay equally long and the index it
// returns is valid in all of them.
struct Builder {
    Mesh m;

    // Room for what a shape adds, so its arrays are not grown vertex by vertex.
    void Reserve(std::size_t vertices, std::size_t triangles) {
        // Counts come on top of what is already there, so a shape made of parts can reserve once
        // for the whole, and the smaller requests of its parts then change nothing.
        const std::size_t v = m.positions.size() + vertices;
        m.positions.reserve(v);
        m.normals.reserve(v);
        m.uvs.reserve(v);
        m.indices.reserve(m.indices.size() + 3 * triangles);
    }

    std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.positions.push_back(p);
        // Callers may pass a normal of any length, as Cone does. One too short to have a direction
        // becomes up, since dividing by its length would put NaN into the mesh.
        float len = glm::length(n);
        m.normals.push_back(len > 1e-12f ? n / len : axis::up);
        m.uvs.push_back(uv);
        return static_cast<std::uint32_t>(m.positions.size() - 1);
    }
    // Orders the corners so that the face points along its vertex normals.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = m.positions;
        const auto& n = m.normals;
        // The cross product shows which way a, b, c faces; if that is against the summed normals,
        // two corners change places. The top of a box arrives as +x then +z, whose cross product
        // points down, so it is swapped. This lets callers list corners in either direction.
        Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // a, b, c, d around the quad.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    MeshRef Done(const char* name) {
        // The mesh is moved out at the end, so a builder makes one mesh and is spent.
        m.name = name;
        m.SetColor({});
        auto out = std::make_shared<Mesh>(std::move(m));
        out->Changed();
        return out;
    }
};

// A surface of revolution about y from a profile running bottom to top: radius,
// height, outward normal in the (radius, height) plane, and v per profile point.
struct ProfilePoint {
    float r, y;
    Vec2 normal;
    float v;
};

// Every profile point becomes a ring of `stride` vertices, so point i, step j has the index first
// + i * stride + j. With 16 segments the stride is 17, and the last vertex of a ring lies on its
// first but has u = 1 instead of 0. `first` lets the surface join a builder that already holds
// other parts. The profile must not be empty, because size() - 1 would wrap around.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const auto first = static_cast<std::uint32_t>(b.m.positions.size());
    const int stride = segments + 1;  // the seam is doubled so that u can wrap
    b.Reserve(profile.size() * stride, 2 * segments * (profile.size() - 1));
    for (const ProfilePoint& pp : profile) {
        for (int j = 0; j <= segments; ++j) {
            float u = static_cast<float>(j) / segments;
            float phi = u * 2 * kPi;
            float c = std::cos(phi), s = std::sin(phi);
            // The normal is turned about y by the same angle as the point, so a profile needs only
            // its two-dimensional normal.
            b.Vertex({pp.r * c, pp.y, pp.r * s}, {pp.normal.x * c, pp.normal.y, pp.normal.x * s}, {u, pp.v});
        }
    }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < segments; ++j) {
            std::uint32_t a = first + static_cast<std::uint32_t>(i * stride + j);
            // The first triangle has its edge on the lower ring, the second on the upper one, so a
            // pole at the bottom drops the first and a pole at the top the second. A sphere of 16
            // segments and 10 rings has 320 - 32 = 288 triangles, a little under the room
            // reserved.
            std::uint32_t up = a + stride;
            // Skip the triangle that collapses at a pole.
            if (profile[i].r > 1e-6f) b.Tri(a, a + 1, up + 1);
            if (profile[i + 1].r > 1e-6f) b.Tri(a, up + 1, up);
        }
    }
}

// A flat disc facing `ny` (+1 up, -1 down) at height y.
void Cap(Builder& b, float radius, float y, float ny, int segments) {
    // The cap has its own rim vertices rather than those of the side it closes: the normals differ
    // there, and shared ones would round off the hard edge.
    b.Reserve(segments + 2, segments);
    std::uint32_t centre = b.Vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    std::uint32_t ring = static_cast<std::uint32_t>(b.m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        float phi = 2 * kPi * j / segments;
        float c = std::cos(phi), s = std::sin(phi);
        b.Vertex({radius * c, y, radius * s}, {0, ny, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < segments; ++j) b.Tri(centre, ring + j, ring + j + 1);
}

}  // namespace

MeshRef Box(Vec3 size) {
    Builder b;
    // Four vertices for each of six faces: a corner belongs to three faces and needs a different
    // flat normal for each.
    b.Reserve(24, 12);
    Vec3 h = glm::abs(size) * 0.5f;
    struct Face {
        Vec3 n, u, v;
    };
    // Outward normal, then the directions in which the texture's u and v grow. All are unit axes,
    // so multiplying by the half-sizes picks out the one that applies.
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // For a size of (2, 4, 6), h is (1, 2, 3); the +x face then has c = (1, 0, 0), u = (0, 0,
        // 3), v = (0, 2, 0), and its first corner is (1, -2, -3).
        Vec3 c = f.n * h, u = f.u * h, v = f.v * h;
        std::uint32_t a = b.Vertex(c - u - v, f.n, {0, 0});
        std::uint32_t bb = b.Vertex(c + u - v, f.n, {1, 0});
        std::uint32_t cc = b.Vertex(c + u + v, f.n, {1, 1});
        std::uint32_t d = b.Vertex(c - u + v, f.n, {0, 1});
        b.Quad(a, bb, cc, d);
    }
    return b.Done("box");
}

MeshRef Sphere(float radius, int segments, int rings) {
    radius = std::fabs(radius);
    segments = AtLeast(segments, 3);
    // With a single ring step there would be just the two poles, and Lathe would skip every
    // triangle.
    rings = AtLeast(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        float phi = -kPi / 2 + kPi * i / rings;
        float c = std::cos(phi), s = std::sin(phi);
        // The cosine of a rounded half pi is not exactly 0, so the pole radius is set outright;
        // all vertices of that ring then lie on the axis and Lathe recognises the pole. On a
        // sphere the normal is the direction from the centre, hence {c, s}.
        profile.push_back({i == 0 || i == rings ? 0 : radius * c, radius * s, {c, s}, static_cast<float>(i) / rings});
    }
    Builder b;
    Lathe(b, profile, segments);
    return b.Done("sphere");
}

MeshRef Capsule(float radius, float height, int segments, int rings) {
    radius = std::fabs(radius);
    // At the smallest height, the diameter, `half` below is 0 and the two half spheres meet as a
    // full sphere.
    height = std::max(std::fabs(height), 2 * radius);
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    // How far the centre of each half sphere lies from the origin. A radius of 0.5 and a height of
    // 2 put them at y = -0.5 and 0.5.
    const float half = height / 2 - radius;
    std::vector<ProfilePoint> profile;
    auto add = [&](float phi, float centreY, bool pole) {
        float c = std::cos(phi), s = std::sin(phi);
        float y = centreY + radius * s;
        // v follows the height, not the ring number, so the texture is not squeezed into the round
        // ends: in a capsule of height 2 the lower centre at y = -0.5 gets 0.25. The test avoids 0
        // / 0 when both sizes are 0.
        profile.push_back({pole ? 0 : radius * c, y, {c, s}, height > 0 ? (y + height / 2) / height : 0});
    };
    // Both halves include their equator ring, and the band that Lathe lays between these two rings
    // is the straight side.
    for (int i = 0; i <= rings; ++i) add(-kPi / 2 + kPi / 2 * i / rings, -half, i == 0);
    for (int i = 0; i <= rings; ++i) add(kPi / 2 * i / rings, half, i == rings);
    Builder b;
    Lathe(b, profile, segments);
    return b.Done("capsule");
}

MeshRef Cylinder(float radius, float height, int segments) {
    radius = std::fabs(radius);
    height = std::fabs(height);
    segments = AtLeast(segments, 3);
    const float h = height / 2;
    Builder b;
    b.Reserve(4 * segments + 6, 4 * segments);  // the side and both caps
    // Two points with level normals make a side that is smooth around and straight upwards; v runs
    // from 0 at the bottom to 1 at the top.
    Lathe(b, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
    Cap(b, radius, h, 1, segments);
    Cap(b, radius, -h, -1, segments);
    return b.Done("cylinder");
}

MeshRef Cone(float radius, float height, int segments) {
    radius = std::fabs(radius);
    height = std::fabs(height);
    segments = AtLeast(segments, 3);
    const float h = height / 2;
    Builder b;
    b.Reserve(3 * segments + segments + 2, 2 * segments);
    // The apex gets one vertex per side so that each side keeps its own slope normal.
    for (int j = 0; j < segments; ++j) {
        float u0 = static_cast<float>(j) / segments, u1 = static_cast<float>(j + 1) / segments;
        float p0 = u0 * 2 * kPi, p1 = u1 * 2 * kPi, pm = (p0 + p1) / 2;
        // The side runs inwards by `radius` while it rises by `height`, so its direction is
        // (-radius, height) and (height, radius) is at right angles to it. Vertex brings it to
        // unit length.
        auto slope = [&](float phi) { return Vec3(std::cos(phi) * height, radius, std::sin(phi) * height); };
        std::uint32_t a = b.Vertex({radius * std::cos(p0), -h, radius * std::sin(p0)}, slope(p0), {u0, 0});
        std::uint32_t c = b.Vertex({radius * std::cos(p1), -h, radius * std::sin(p1)}, slope(p1), {u1, 0});
        std::uint32_t apex = b.Vertex({0, h, 0}, slope(pm), {(u0 + u1) / 2, 1});
        b.Tri(a, c, apex);
    }
    Cap(b, radius, -h, -1, segments);
    return b.Done("cone");
}

MeshRef Torus(float radius, float tubeRadius, int segments, int sides) {
    radius = std::fabs(radius);
    tubeRadius = std::fabs(tubeRadius);
    segments = AtLeast(segments, 3);
    sides = AtLeast(sides, 3);
    Builder b;
    // Both directions wrap, so both seams are doubled: 24 segments and 10 sides take 25 * 11
    // vertices and make 480 triangles.
    b.Reserve((segments + 1) * (sides + 1), 2 * segments * sides);
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments;
        float a = u * 2 * kPi;
        for (int j = 0; j <= sides; ++j) {
            float v = static_cast<float>(j) / sides;
            float t = v * 2 * kPi;
            // t goes around the tube, from its outer side at 0 to its top at a quarter turn; a
            // goes around the y axis. The normal is also the direction from the tube's centre line
            // to the surface.
            Vec3 n{std::cos(t) * std::cos(a), std::sin(t), std::cos(t) * std::sin(a)};
            Vec3 centre{radius * std::cos(a), 0, radius * std::sin(a)};
            b.Vertex(centre + n * tubeRadius, n, {u, v});
        }
    }
    const int stride = sides + 1;
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            auto a = static_cast<std::uint32_t>(i * stride + j);
            b.Quad(a, a + 1, a + stride + 1, a + stride);
        }
    return b.Done("torus");
}

MeshRef Teardrop(float radius, float height, int segments, int rings) {
    radius = std::fabs(radius);
    height = std::fabs(height);
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 3);
    // The classic drop curve x = sin t * sin(t / 2), y = cos t, for t from pi (the
    // bottom) to 0 (the tip), scaled so that its widest ring has `radius`.
    auto x = [](float t) { return std::sin(t) * std::sin(t / 2); };
    // The curve's own widest point, sampled: the same for every drop.
    static const float widest = [x] {
        // The maximum comes to about 0.77, so a radius of 0.5 gives a horizontal scale of about
        // 0.65.
        float w = 0;
        for (int i = 0; i <= 200; ++i) w = std::max(w, x(kPi * i / 200));
        return w;
    }();
    const float sx = radius / widest, sy = height / 2;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // t falls as i rises, because Lathe expects the profile from bottom to top.
        float t = kPi * (1 - static_cast<float>(i) / rings);
        // Tangent along the profile (t falling), turned outwards; nudged off the
        // ends where the derivative vanishes.
        float tn = std::clamp(t, 1e-3f, kPi - 1e-3f);
        // The derivatives of x(t) and cos t. They are scaled like the points themselves, so that
        // the normal fits a stretched drop, and negated below because t falls.
        float dx = std::cos(tn) * std::sin(tn / 2) + std::sin(tn) * std::cos(tn / 2) / 2;
        float dy = -std::sin(tn);
        Vec2 tangent = -Vec2(dx * sx, dy * sy);
        // Turns the tangent a quarter clockwise: a profile going straight up, (0, 1), gets the
        // outward normal (1, 0).
        Vec2 n = glm::normalize(Vec2(tangent.y, -tangent.x));
        // Many vertices are stacked at each end, and a normal along the axis is the same for all
        // of them whatever their angle.
        if (i == 0) n = {0, -1};
        if (i == rings) n = {0, 1};
        bool pole = i == 0 || i == rings;
        profile.push_back({pole ? 0 : x(t) * sx, (std::cos(t) + 1) * sy, n, static_cast<float>(i) / rings});
    }
    Builder b;
    Lathe(b, profile, segments);
    return b.Done("teardrop");
}

MeshRef Plane(Vec2 size, int cells) {
    size = glm::abs(size);
    cells = AtLeast(cells, 1);
    Builder b;
    // `cells` counts along one side: 4 cells give 25 vertices and 32 triangles. The uvs still
    // cover the whole plane just once.
    b.Reserve((cells + 1) * (cells + 1), 2 * cells * cells);
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            float u = static_cast<float>(j) / cells, v = static_cast<float>(i) / cells;
            b.Vertex({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, axis::up, {u, v});
        }
    const int stride = cells + 1;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            auto a = static_cast<std::uint32_t>(i * stride + j);
            b.Quad(a, a + 1, a + stride + 1, a + stride);
        }
    return b.Done("plane");
}

namespace {

// Where a ribbon runs and how it turns at each of its points, whatever its size.
struct RibbonLine {
    // With fewer than two distinct points only `pts` is filled, so its size must be checked before
    // the other lists are read. `side` is longer than 1 at a bend, since it carries the mitre.
    std::vector<Vec3> pts, side, up;
    std::vector<float> along;  // distance from the first point
};

RibbonLine LineOf(const std::vector<Vec3>& input) {
    RibbonLine l;
    std::vector<Vec3>& pts = l.pts;
    pts.reserve(input.size());
    // A point on top of the last one kept would make a segment without a direction, which cannot
    // be normalised.
    for (const Vec3& p : input)
        if (pts.empty() || glm::distance(pts.back(), p) > 1e-4f) pts.push_back(p);
    if (pts.size() < 2) return l;
    const std::size_t n = pts.size();
    l.side.resize(n);
    l.up.resize(n);
    l.along.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 prev = i > 0 ? glm::normalize(pts[i] - pts[i - 1]) : Vec3(0);
        Vec3 next = i + 1 < n ? glm::normalize(pts[i + 1] - pts[i]) : Vec3(0);
        // An inner point takes the direction halfway between its two segments, an end point that
        // of its only one. For a U-turn the sum is about zero and this result is unusable, so the
        // next line replaces it.
        Vec3 tangent = glm::normalize(i == 0 ? next : i + 1 == n ? prev : prev + next);
        if (glm::length(prev + next) < 1e-4f && i > 0 && i + 1 < n) tangent = next;  // a U-turn
        Vec3 s = glm::cross(axis::up, tangent);
        // On a vertical stretch the cross product with up vanishes, and a fixed side stands in.
        s = glm::length(s) > 1e-6f ? glm::normalize(s) : axis::right;
        // Mitre: keep the width across each segment at a bend, within reason.
        Vec3 segSide = glm::cross(axis::up, i + 1 < n ? next : prev);
        // At a right-angled bend the side is 45 degrees off the segment's own, the cosine is 0.707
        // and the side grows to 1.414. The floor of 0.5 limits the stretch to double, so a sharp
        // bend does not shoot out a long spike.
        float cosHalf = glm::length(segSide) > 1e-6f ? glm::dot(s, glm::normalize(segSide)) : 1;
        l.side[i] = s / std::max(cosHalf, 0.5f);
        l.up[i] = glm::normalize(glm::cross(tangent, s));
        if (i > 0) l.along[i] = l.along[i - 1] + glm::distance(pts[i], pts[i - 1]);
    }
    return l;
}

MeshRef RibbonAlong(const RibbonLine& line, float width, float thickness) {
    width = std::fabs(width);
    thickness = std::fabs(thickness);
    const std::vector<Vec3>& pts = line.pts;
    Builder b;
    // Leaves before `along` is divided by the width. The caller still gets a mesh, an empty one,
    // rather than null.
    if (pts.size() < 2 || width <= 0) {
        log::Warning("ribbon needs two distinct points and a width above 0; it stays empty");
        return b.Done("ribbon");
    }
    const std::size_t n = pts.size();
    const std::vector<Vec3>& side = line.side;
    const std::vector<Vec3>& up = line.up;
    const std::vector<float>& along = line.along;
    // The top, the two sides and the two end caps.
    b.Reserve(thickness > 0 ? 6 * n + 8 : 2 * n, (thickness > 0 ? 6 : 2) * (n - 1) + (thickness > 0 ? 4 : 0));
    const float half = width / 2;
    // Lays one band along the line: corner(i, 0) and corner(i, 1) are its two edges at point i,
    // and u0 and u1 their u. Every band adds its own vertices, so the edges between top and walls
    // stay sharp.
    auto strip = [&](auto corner, auto normal, float u0, float u1) {
        const auto first = static_cast<std::uint32_t>(b.m.positions.size());
        for (std::size_t i = 0; i < n; ++i) {
            // A point 10 units along a ribbon of width 2 gets v = 5.
            float v = along[i] / width;
            b.Vertex(corner(i, 0), normal(i), {u0, v});
            b.Vertex(corner(i, 1), normal(i), {u1, v});
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            auto a = first + static_cast<std::uint32_t>(2 * i);
            b.Quad(a, a + 1, a + 3, a + 2);
        }
    };
    auto left = [&](std::size_t i) { return pts[i] - side[i] * half; };
    auto right = [&](std::size_t i) { return pts[i] + side[i] * half; };
    strip([&](std::size_t i, int k) { return k ? right(i) : left(i); }, [&](std::size_t i) { return up[i]; }, 0, 1);
    if (thickness > 0) {
        // Goes against the ribbon's own up, so on a slope the walls stand square to the surface.
        auto drop = [&](std::size_t i) { return -up[i] * thickness; };
        // Both edges of a wall have the same u, so it continues the colours at the border of the
        // top's texture.
        strip([&](std::size_t i, int k) { return left(i) + (k ? drop(i) : Vec3(0)); },
              [&](std::size_t i) { return -side[i]; }, 0, 0);
        strip([&](std::size_t i, int k) { return right(i) + (k ? drop(i) : Vec3(0)); },
              [&](std::size_t i) { return side[i]; }, 1, 1);
        // End caps.
        for (std::size_t i : {std::size_t(0), n - 1}) {
            Vec3 out = glm::normalize(i == 0 ? pts[0] - pts[1] : pts[n - 1] - pts[n - 2]);
            std::uint32_t a = b.Vertex(left(i), out, {0, 0});
            std::uint32_t c = b.Vertex(right(i), out, {1, 0});
            std::uint32_t d = b.Vertex(right(i) + drop(i), out, {1, 1});
            std::uint32_t e = b.Vertex(left(i) + drop(i), out, {0, 1});
            b.Quad(a, c, d, e);
        }
    }
    return b.Done("ribbon");
}

}  // namespace

MeshRef Ribbon(const std::vector<Vec3>& points, float width, float thickness) {
    return RibbonAlong(LineOf(points), width, thickness);
}

// Results keep the order of `sizes`; a size that cannot be built leaves an empty mesh in its
// place.
std::vector<MeshRef> Ribbons(const std::vector<Vec3>& points, const std::vector<RibbonSize>& sizes) {
    const RibbonLine line = LineOf(points);
    std::vector<MeshRef> out;
    out.reserve(sizes.size());
    for (const RibbonSize& size : sizes) out.push_back(RibbonAlong(line, size.width, size.thickness));
    return out;
}

}  // namespace rw::meshes
