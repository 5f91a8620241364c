/*
 * Models the farm's flowers, ground, fence and shop pieces in code and gathers them, with their
 * materials, into one shared FarmArt. Make creates the stock parts first and passes them to one
 * function per flower; each scales, bends and colours those parts into a MeshBuilder and returns a
 * FlowerLook, which Enlarged then rebuilds at display size. The scenery functions work alike but
 * make their own shapes. Colours are given part by part, so many pieces can share one material.
 * Flowers stand with their foot at the origin and grow along +y, and later scaling relies on that.
 */
#include "content/farm_art.h"

#include <cmath>

#include "platform/render/procedural_mesh.h"
#include "platform/render/texture.h"
#include "platform/runtime.h"

namespace rw::content {

namespace {

// Channels run from 0 to 1, and alpha is opaque unless given.
constexpr Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

constexpr Color kStem = Rgb(0.30f, 0.66f, 0.28f);
constexpr Color kLeaf = Rgb(0.36f, 0.74f, 0.30f);
constexpr Color kDarkLeaf = Rgb(0.22f, 0.52f, 0.24f);

// A part that starts along +y, bent `tilt` degrees away from up, then turned `yaw`
// degrees about the stem.
Quat Bent(float yaw, float tilt) { return EulerDegrees(tilt, yaw, 0); }

// Yaw 0 points along +z. Bent tips a part towards +z before turning it, so giving both the same
// yaw makes a part lean straight out from the stem at the place where it is attached.
Vec3 Around(float yaw, float radius, float height) {
    return Quat(EulerDegrees(0, yaw, 0)) * Vec3(0, 0, radius) + Vec3(0, height, 0);
}

// The stock parts, coarse on purpose: 25 flowers stand on the farm at once.
struct Parts {
    // Most parts have radius 0.5, so a scale across them reads directly as a finished width: 0.11
    // gives 0.11. The cylinders and cones are also one unit high, so their y scale is the finished
    // height.
    MeshRef stem = meshes::Cylinder(0.5f, 1, 6);        // unit height, scaled per flower
    // Leaf and Petal divide by this 1.4 length to get their y scale. Change it here or in the
    // petal below and those divisors must follow, as must the one written out in Bud.
    MeshRef leaf = meshes::Teardrop(0.5f, 1.4f, 8, 5);  // flattened to a blade
    MeshRef ball = meshes::Sphere(0.5f, 10, 6);
    MeshRef bead = meshes::Sphere(0.5f, 6, 4);
    MeshRef petal = meshes::Teardrop(0.5f, 1.4f, 8, 5);
    MeshRef cup = meshes::Cone(0.5f, 1, 10);
    MeshRef shard = meshes::Cone(0.5f, 1, 5);
    MeshRef disc = meshes::Cylinder(0.5f, 1, 14);
    MeshRef ring = meshes::Torus(0.5f, 0.3f, 12, 6);
};

// `base` is the foot of the stem. The cylinder is centred on its own origin, so it is pushed half
// its height along the leaning axis, not straight up; otherwise a tilted stem would leave its
// foot. The width is doubled because the stock radius is 0.5: radius 0.022 gives scale 0.044, and
// 0.044 * 0.5 is 0.022 again.
void Stem(MeshBuilder& b, const Parts& p, float height, float radius = 0.022f, Color c = kStem, Vec3 base = Vec3(0),
          Quat lean = kIdentity) {
    b.Add(*p.stem, base + lean * Vec3(0, height * 0.5f, 0), lean, {radius * 2, height, radius * 2}, c);
}

// A blade from `at`, `length` long and `width` wide.
void Leaf(MeshBuilder& b, const Parts& p, Vec3 at, float yaw, float tilt, float length, float width, Color c = kLeaf) {
    // Scaling by length / 1.4 cancels the stock length: a 0.26 blade gets about 0.186, and 0.186 *
    // 1.4 is 0.26. Thickness follows the width at 0.28 of it, which is what turns a round teardrop
    // into a blade.
    b.Add(*p.leaf, at, Bent(yaw, tilt), {width, length / 1.4f, width * 0.28f}, c);
}

// A petal from `at` outwards: its tip `length` away, bent `tilt` from up.
void Petal(MeshBuilder& b, const Parts& p, const Mat4& head, Vec3 at, float yaw, float tilt, float length, float width,
           float thickness, Color c) {
    // `at`, yaw and tilt are in the head's own space; multiplying by `head` last lets a whole
    // flower head be raised or tipped without touching its petals.
    b.Add(*p.petal, head * TRS(at, Bent(yaw, tilt), {width, length / 1.4f, thickness}), c);
}

// ---- the flowers ----

FlowerLook Bud(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.22f);
    Leaf(b, p, {0, 0.03f, 0}, 0, 62, 0.15f, 0.09f);
    Leaf(b, p, {0, 0.03f, 0}, 180, 62, 0.15f, 0.09f);
    b.Add(*p.petal, {0, 0.19f, 0}, kIdentity, {0.11f, 0.16f / 1.4f, 0.11f}, Rgb(1.0f, 0.58f, 0.76f));
    b.Add(*p.bead, {0, 0.325f, 0}, kIdentity, Vec3(0.03f), Rgb(1.0f, 0.86f, 0.92f));
    for (int i = 0; i < 3; ++i) Leaf(b, p, {0, 0.2f, 0}, 120.0f * i, 35, 0.06f, 0.04f, kDarkLeaf);
    return {"Sprout", b.Build("sprout"), nullptr, Rgb(1.0f, 0.75f, 0.85f), 0.26f};
}

// Two rings of three petals make the cup. The inner ring is turned 60 degrees, half the 120 degree
// step, so its darker petals show in the gaps, and it stands steeper, 6 degrees from up against
// 14.
FlowerLook Tulip(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.32f);
    Leaf(b, p, {0, 0.02f, 0}, 20, 22, 0.26f, 0.08f);
    Leaf(b, p, {0, 0.02f, 0}, 200, 26, 0.22f, 0.08f);
    const Mat4 head = TRS({0, 0.31f, 0}, kIdentity, Vec3(1));
    for (int i = 0; i < 3; ++i)
        Petal(b, p, head, Around(120.0f * i, 0.015f, 0), 120.0f * i, 14, 0.17f, 0.11f, 0.06f, Rgb(0.96f, 0.20f, 0.26f));
    for (int i = 0; i < 3; ++i)
        Petal(b, p, head, Around(120.0f * i + 60, 0.01f, 0), 120.0f * i + 60, 6, 0.16f, 0.10f, 0.06f, Rgb(0.82f, 0.10f, 0.20f));
    return {"Tulip", b.Build("tulip"), nullptr, Rgb(1.0f, 0.30f, 0.35f), 0.40f};
}

FlowerLook Daisy(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.30f, 0.018f);
    Leaf(b, p, {0, 0.02f, 0}, 90, 60, 0.13f, 0.07f);
    Leaf(b, p, {0, 0.02f, 0}, 270, 60, 0.13f, 0.07f);
    // The negative pitch tips the face towards -z, the same side that carries the label on the
    // water packet. Every head part goes through this matrix, so the eye and petals tip together.
    const Mat4 head = TRS({0, 0.30f, 0}, EulerDegrees(-18, 0, 0), Vec3(1));
    // Twelve steps of 30 degrees close the circle. Each petal is a flattened ball 0.11 long
    // centred 0.085 out, so it runs from about 0.03 to 0.14; the eye, 0.0375 in radius, hides the
    // inner ends.
    for (int i = 0; i < 12; ++i)
        b.Add(*p.ball, head * TRS(Around(30.0f * i, 0.085f, 0.005f), EulerDegrees(-8, 30.0f * i, 0), {0.045f, 0.014f, 0.11f}),
              Rgb(0.99f, 0.99f, 1.0f));
    b.Add(*p.ball, head * TRS({0, 0.012f, 0}, kIdentity, {0.075f, 0.045f, 0.075f}), Rgb(1.0f, 0.80f, 0.12f));
    return {"Daisy", b.Build("daisy"), nullptr, Rgb(1.0f, 1.0f, 0.92f), 0.32f};
}

FlowerLook Sunflower(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.44f, 0.03f);
    Leaf(b, p, {0, 0.16f, 0}, 30, 70, 0.16f, 0.12f);
    Leaf(b, p, {0, 0.26f, 0}, 210, 70, 0.15f, 0.11f);
    const Mat4 head = TRS({0, 0.44f, 0}, EulerDegrees(-24, 0, 0), Vec3(1));
    // The step is 360 / 14, about 25.7 degrees. The second ring adds half a step, about 12.9, to
    // fall between these petals, and sits 0.006 lower so the two layers don't share a plane.
    for (int i = 0; i < 14; ++i)
        Petal(b, p, head, Around(360.0f / 14 * i, 0.07f, 0), 360.0f / 14 * i, 84, 0.13f, 0.05f, 0.02f, Rgb(1.0f, 0.80f, 0.08f));
    for (int i = 0; i < 14; ++i)
        Petal(b, p, head, Around(360.0f / 14 * (i + 0.5f), 0.06f, -0.006f), 360.0f / 14 * (i + 0.5f), 78, 0.11f, 0.05f,
              0.02f, Rgb(1.0f, 0.62f, 0.05f));
    b.Add(*p.disc, head * TRS({0, 0.0f, 0}, kIdentity, {0.17f, 0.035f, 0.17f}), Rgb(0.40f, 0.22f, 0.08f));
    b.Add(*p.ball, head * TRS({0, 0.018f, 0}, kIdentity, {0.15f, 0.04f, 0.15f}), Rgb(0.30f, 0.16f, 0.06f));
    return {"Sunflower", b.Build("sunflower"), nullptr, Rgb(1.0f, 0.80f, 0.10f), 0.46f};
}

FlowerLook Bellflower(const Parts& p) {
    MeshBuilder b;
    // Open bells on short branches, their mouths turned up and out.
    Stem(b, p, 0.26f, 0.018f);
    Leaf(b, p, {0, 0.01f, 0}, 60, 30, 0.2f, 0.06f, kDarkLeaf);
    Leaf(b, p, {0, 0.01f, 0}, 250, 34, 0.18f, 0.06f, kDarkLeaf);
    const Color bell = Rgb(0.36f, 0.44f, 1.0f), rim = Rgb(0.66f, 0.70f, 1.0f);
    // The three arrays are read together, one entry per bell. The last entry is the top bell: no
    // tilt, at 0.26, exactly the height of the main stem.
    const float yaws[4] = {0, 120, 240, 0};
    const float tilts[4] = {38, 42, 40, 0};
    const float heights[4] = {0.17f, 0.20f, 0.22f, 0.26f};
    for (int i = 0; i < 4; ++i) {
        const Quat branch = Bent(yaws[i], tilts[i]);
        const Vec3 from{0, heights[i], 0};
        // The top bell needs no branch since the main stem already reaches it, and its mouth is
        // therefore nearer, 0.08 instead of 0.13. On a side bell the cup's centre lies 0.13 -
        // 0.035 = 0.095 along a branch 0.07 long.
        if (i < 3) Stem(b, p, 0.07f, 0.01f, kStem, from, branch);
        const Vec3 mouth = from + branch * Vec3(0, i < 3 ? 0.13f : 0.08f, 0);
        const Mat4 m = TRS(mouth, branch, Vec3(1));
        // The half turn puts the cone's point back towards the branch and its wide end at the
        // mouth, where the ring makes the rim.
        b.Add(*p.cup, m * TRS({0, -0.035f, 0}, EulerDegrees(180, 0, 0), {0.1f, 0.08f, 0.1f}), bell);
        b.Add(*p.ring, m * TRS({0, 0.004f, 0}, kIdentity, {0.105f, 0.06f, 0.105f}), rim);
        b.Add(*p.bead, m * TRS({0, 0.01f, 0}, kIdentity, Vec3(0.022f)), Rgb(1.0f, 1.0f, 0.85f));
    }
    return {"Bellflower", b.Build("bellflower"), nullptr, Rgb(0.45f, 0.55f, 1.0f), 0.30f};
}

FlowerLook Lavender(const Parts& p) {
    MeshBuilder b;
    const float heights[3] = {0.36f, 0.30f, 0.32f};
    for (int s = 0; s < 3; ++s) {
        const Quat lean = EulerDegrees(12, 120.0f * s + 20, 0);
        Stem(b, p, heights[s], 0.012f, Rgb(0.45f, 0.62f, 0.42f), Vec3(0), lean);
        for (int k = 0; k < 6; ++k) {
            // Beads climb the stalk in steps of 0.026, ending 0.01 short of the tip: on the 0.36
            // stalk they run from 0.22 to 0.35. Their size falls from 0.042 to 0.022 on the way.
            // The same `lean` turns stalk and beads, so the beads stay on the stalk's axis.
            float t = heights[s] - 0.14f + 0.026f * k;
            float r = 0.042f - 0.004f * k;
            // k / 5.0f runs from 0 at the lowest bead to 1 at the sixth; a change in the bead
            // count must change this divisor too.
            Color c = Mix(Rgb(0.50f, 0.30f, 0.86f), Rgb(0.78f, 0.62f, 1.0f), k / 5.0f);
            b.Add(*p.bead, lean * Vec3(0, t, 0), lean, {r, r * 1.2f, r}, c);
        }
    }
    for (int i = 0; i < 4; ++i) Leaf(b, p, {0, 0.01f, 0}, 90.0f * i + 45, 40, 0.14f, 0.03f, Rgb(0.50f, 0.66f, 0.46f));
    return {"Lavender", b.Build("lavender"), nullptr, Rgb(0.70f, 0.52f, 1.0f), 0.32f};
}

FlowerLook Rose(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.32f, 0.02f, kDarkLeaf);
    // Thorns: cones laid on their side by the 90 degree pitch, pointing outwards. Each is 140
    // degrees round and 0.07 higher than the last, so they wind up the stem.
    for (int i = 0; i < 3; ++i)
        b.Add(*p.cup, Around(140.0f * i, 0.02f, 0.08f + 0.07f * i), EulerDegrees(90, 140.0f * i, 0), {0.02f, 0.03f, 0.02f},
              Rgb(0.55f, 0.35f, 0.20f));
    Leaf(b, p, {0, 0.14f, 0}, 40, 65, 0.11f, 0.08f, kDarkLeaf);
    Leaf(b, p, {0, 0.20f, 0}, 220, 65, 0.10f, 0.07f, kDarkLeaf);
    const Mat4 head = TRS({0, 0.34f, 0}, kIdentity, Vec3(1));
    const Color deep = Rgb(0.80f, 0.06f, 0.24f), bright = Rgb(0.98f, 0.22f, 0.42f);
    for (int i = 0; i < 5; ++i)
        b.Add(*p.ball, head * TRS(Around(72.0f * i, 0.055f, -0.01f), EulerDegrees(-50, 72.0f * i, 0), {0.075f, 0.03f, 0.07f}),
              bright);
    b.Add(*p.ring, head * TRS({0, 0.005f, 0}, kIdentity, {0.11f, 0.07f, 0.11f}), Mix(deep, bright, 0.5f));
    b.Add(*p.ring, head * TRS({0, 0.03f, 0}, kIdentity, {0.07f, 0.06f, 0.07f}), deep);
    b.Add(*p.ball, head * TRS({0, 0.03f, 0}, kIdentity, Vec3(0.065f)), Rgb(0.66f, 0.04f, 0.18f));
    // A tilt above 90 degrees makes these small leaves hang below level, under the bloom; the
    // extra 36 degrees sets them between the five petals.
    for (int i = 0; i < 5; ++i) Leaf(b, p, {0, 0.31f, 0}, 72.0f * i + 36, 110, 0.05f, 0.03f, kDarkLeaf);
    return {"Rose", b.Build("rose"), nullptr, Rgb(1.0f, 0.25f, 0.45f), 0.36f};
}

FlowerLook Lotus(const Parts& p) {
    MeshBuilder b;
    // The pads stand in for a stem. Each is centred at half its thickness, so both rest on y = 0,
    // and where they overlap their tops differ, 0.016 against 0.012, which keeps the two surfaces
    // from flickering through each other.
    b.Add(*p.disc, {0.03f, 0.008f, 0.02f}, kIdentity, {0.50f, 0.016f, 0.50f}, Rgb(0.24f, 0.60f, 0.32f));
    b.Add(*p.disc, {-0.16f, 0.006f, -0.12f}, kIdentity, {0.22f, 0.012f, 0.22f}, Rgb(0.30f, 0.68f, 0.36f));
    const Mat4 head = TRS({0, 0.04f, 0}, kIdentity, Vec3(1));
    for (int i = 0; i < 8; ++i)
        Petal(b, p, head, Around(45.0f * i, 0.03f, 0), 45.0f * i, 66, 0.17f, 0.08f, 0.035f, Rgb(1.0f, 0.56f, 0.76f));
    for (int i = 0; i < 8; ++i)
        Petal(b, p, head, Around(45.0f * i + 22.5f, 0.02f, 0.01f), 45.0f * i + 22.5f, 34, 0.15f, 0.07f, 0.03f,
              Rgb(1.0f, 0.80f, 0.88f));
    b.Add(*p.disc, head * TRS({0, 0.03f, 0}, kIdentity, {0.07f, 0.03f, 0.07f}), Rgb(1.0f, 0.86f, 0.30f));
    return {"Lotus", b.Build("lotus"), nullptr, Rgb(1.0f, 0.62f, 0.82f), 0.12f};
}

FlowerLook Crystal(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.30f, 0.02f, Rgb(0.40f, 0.62f, 0.62f));
    Leaf(b, p, {0, 0.04f, 0}, 0, 55, 0.14f, 0.07f, Rgb(0.36f, 0.66f, 0.64f));
    Leaf(b, p, {0, 0.04f, 0}, 180, 55, 0.14f, 0.07f, Rgb(0.36f, 0.66f, 0.64f));
    // The stem and leaves are built before any shard is added, giving a mesh without the head. The
    // head is returned as the second mesh, so the two can be drawn with different materials.
    MeshRef stem = b.Build("crystal stem");
    const Mat4 head = TRS({0, 0.31f, 0}, kIdentity, Vec3(1));
    for (int i = 0; i < 6; ++i)
        b.Add(*p.shard, head * TRS(Around(60.0f * i, 0.05f, 0.05f) , Bent(60.0f * i, 40), {0.06f, 0.17f, 0.06f}),
              i % 2 ? Rgb(0.45f, 0.92f, 1.0f) : Rgb(0.62f, 0.80f, 1.0f));
    b.Add(*p.shard, head * TRS({0, 0.10f, 0}, kIdentity, {0.07f, 0.22f, 0.07f}), Rgb(0.85f, 1.0f, 1.0f));
    b.Add(*p.bead, head * TRS({0, 0.02f, 0}, kIdentity, Vec3(0.08f)), Rgb(0.75f, 1.0f, 1.0f));
    return {"Crystal Bloom", stem, b.Build("crystal head"), Rgb(0.50f, 0.95f, 1.0f), 0.40f, true};
}

FlowerLook StarLily(const Parts& p) {
    MeshBuilder b;
    Stem(b, p, 0.40f, 0.024f);
    for (int i = 0; i < 3; ++i) Leaf(b, p, {0, 0.05f + 0.07f * i, 0}, 130.0f * i, 60, 0.14f, 0.07f);
    const Mat4 head = TRS({0, 0.40f, 0}, kIdentity, Vec3(1));
    const Color gold = Rgb(1.0f, 0.76f, 0.12f);
    for (int i = 0; i < 5; ++i)
        b.Add(*p.shard, head * TRS(Around(72.0f * i, 0.09f, 0.01f), Bent(72.0f * i, 78), {0.10f, 0.20f, 0.035f}), gold);
    for (int i = 0; i < 5; ++i)
        b.Add(*p.shard, head * TRS(Around(72.0f * i + 36, 0.05f, 0.03f), Bent(72.0f * i + 36, 55), {0.06f, 0.12f, 0.03f}),
              Rgb(1.0f, 0.97f, 0.88f));
    b.Add(*p.ball, head * TRS({0, 0.04f, 0}, kIdentity, Vec3(0.07f)), Rgb(0.90f, 0.10f, 0.22f));
    // The stamens use the stock cylinder directly, so the position given is the middle of each
    // one, not its foot as with Stem.
    for (int i = 0; i < 5; ++i)
        b.Add(*p.stem, head * TRS(Around(72.0f * i + 36, 0.015f, 0.06f), Bent(72.0f * i + 36, 30), {0.006f, 0.06f, 0.006f}),
              Rgb(1.0f, 0.90f, 0.40f));
    return {"Star Lily", b.Build("star lily"), nullptr, Rgb(1.0f, 0.82f, 0.20f), 0.44f, true};
}

// The flowers are modelled small; each is shown a little larger than modelled.
FlowerLook Enlarged(FlowerLook look, float k) {
    // Scaling about the origin keeps the foot on the ground. A look without a second mesh passes
    // its null through, so it must be tested before the mesh or its name is read.
    auto grow = [k](const MeshRef& m) -> MeshRef {
        if (!m) return m;
        MeshBuilder b;
        b.Add(*m, Vec3(0), kIdentity, Vec3(k));
        return b.Build(m->name);
    };
    look.mesh = grow(look.mesh);
    look.glowMesh = grow(look.glowMesh);
    // The head height is a plain number and has to grow with the mesh: the tulip's 0.40 becomes
    // 0.52 at 1.3.
    look.headHeight *= k;
    return look;
}

// ---- the farm ----

constexpr float kIslandRadius = 7.9f;
// Lies between the soil and the island's edge: the farthest tile corner is 4.92 out on both axes,
// about 6.96 from the centre, and the island ends at 7.9.
constexpr float kFenceRadius = 7.55f;

MeshRef SoilTiles() {
    MeshBuilder b;
    MeshRef tile = meshes::Box({1.84f, 0.24f, 1.84f});
    MeshRef ridge = meshes::Capsule(0.09f, 1.5f, 6, 2);
    for (int i = 0; i < 25; ++i) {
        // Five by five tiles, 2 apart and centred on the origin, counted along z first: i = 7
        // gives x = -2, z = 0, and i = 12 is the middle one. Tiles are 1.84 wide, leaving gaps of
        // 0.16.
        Vec3 at{2.0f * (i / 5) - 4, 0, 2.0f * (i % 5) - 4};
        // Sunk by half the 0.24 thickness, so the top of the soil is at y = 0.
        b.Add(*tile, at + Vec3(0, -0.12f, 0), kIdentity, Vec3(1), {});
        // Two furrows either side of the plant.
        for (float z : {-0.52f, 0.52f})
            b.Add(*ridge, at + Vec3(0, 0.0f, z), EulerDegrees(0, 0, 90), {1, 1, 0.8f}, Rgb(0.82f, 0.74f, 0.70f));
    }
    return b.Build("soil tiles");
}

MeshRef Fence() {
    MeshBuilder b;
    const Color wood = Rgb(0.72f, 0.50f, 0.30f), woodDark = Rgb(0.58f, 0.38f, 0.22f);
    MeshRef post = meshes::Cylinder(0.08f, 0.75f, 6), cap = meshes::Cone(0.1f, 0.14f, 6);
    // Forty posts need the 9 degree step to close the ring; change one with the other.
    for (int i = 0; i < 40; ++i) {
        Vec3 at = Around(9.0f * i, kFenceRadius, 0);
        b.Add(*post, at + Vec3(0, 0.36f, 0), kIdentity, Vec3(1), woodDark);
        b.Add(*cap, at + Vec3(0, 0.80f, 0), kIdentity, Vec3(1), wood);
    }
    MeshRef rail = meshes::Torus(kFenceRadius, 0.045f, 64, 5);
    b.Add(*rail, {0, 0.32f, 0}, kIdentity, Vec3(1), wood);
    b.Add(*rail, {0, 0.58f, 0}, kIdentity, Vec3(1), wood);
    // Stones, tufts and a few mushrooms between the tiles and the fence.
    MeshRef stone = meshes::Sphere(0.5f, 8, 5), tuft = meshes::Cone(0.5f, 1, 5), stalk = meshes::Cylinder(0.5f, 1, 6);
    for (int i = 0; i < 16; ++i) {
        float yaw = 22.5f * i + 7;
        // Spreads the pieces over three radii, 6.2, 6.55 and 6.9, by the remainder: i = 5 gives 35
        // % 3 = 2, so 6.9. The kind goes by i % 4, a different cycle, so kind and distance don't
        // repeat together.
        float r = 6.2f + 0.35f * ((i * 7) % 3);
        Vec3 at = Around(yaw, r, 0);
        switch (i % 4) {
            case 0: b.Add(*stone, at + Vec3(0, 0.05f, 0), EulerDegrees(0, yaw, 0), {0.5f, 0.26f, 0.36f}, Rgb(0.70f, 0.72f, 0.76f)); break;
            case 1:
            case 3:
                for (int k = 0; k < 3; ++k)
                    b.Add(*tuft, at + Around(120.0f * k, 0.1f, 0.12f), Bent(120.0f * k, 14), {0.1f, 0.3f, 0.1f},
                          Rgb(0.34f, 0.66f, 0.26f));
                break;
            case 2:
                b.Add(*stalk, at + Vec3(0, 0.08f, 0), kIdentity, {0.07f, 0.16f, 0.07f}, Rgb(0.98f, 0.94f, 0.86f));
                // The cap is the stone's sphere, flattened. It spans heights 0.11 to 0.23 and so
                // swallows the stalk's top at 0.16.
                b.Add(*stone, at + Vec3(0, 0.17f, 0), kIdentity, {0.24f, 0.12f, 0.24f}, Rgb(0.92f, 0.24f, 0.22f));
                break;
        }
    }
    return b.Build("fence");
}

MeshRef IslandSides() {
    MeshBuilder b;
    // Spans y from -1.66 to -0.06. The narrower slab below starts at -1.55, so the two overlap by
    // 0.11 and no gap shows between them.
    b.Add(*meshes::Cylinder(kIslandRadius - 0.1f, 1.6f, 48), {0, -0.86f, 0}, kIdentity, Vec3(1), Rgb(0.58f, 0.40f, 0.26f));
    b.Add(*meshes::Cylinder(kIslandRadius - 0.4f, 0.3f, 48), {0, -1.7f, 0}, kIdentity, Vec3(1), Rgb(0.48f, 0.33f, 0.22f));
    return b.Build("island sides");
}

// ---- the shop ----

MeshRef PodiumBase() {
    MeshBuilder b;
    const Color cream = Rgb(1.0f, 0.86f, 0.56f), trim = Rgb(1.0f, 0.74f, 0.20f), violet = Rgb(0.50f, 0.34f, 0.86f);
    // The upper step's top is at y = 0, so things placed on the podium stand at height zero. It
    // ends at -0.5, inside the lower step, whose top is at -0.445.
    b.Add(*meshes::Cylinder(3.2f, 0.5f, 40), {0, -0.25f, 0}, kIdentity, Vec3(1), cream);
    b.Add(*meshes::Cylinder(3.6f, 0.35f, 40), {0, -0.62f, 0}, kIdentity, Vec3(1), violet);
    b.Add(*meshes::Torus(3.2f, 0.09f, 48, 6), {0, 0.0f, 0}, kIdentity, Vec3(1), trim);
    b.Add(*meshes::Torus(3.6f, 0.08f, 48, 6), {0, -0.45f, 0}, kIdentity, Vec3(1), trim);
    // Studs round the rim show the turn.
    MeshRef stud = meshes::Sphere(0.16f, 8, 5);
    for (int i = 0; i < 12; ++i) b.Add(*stud, Around(30.0f * i, 3.6f, -0.62f), kIdentity, Vec3(1), trim);
    return b.Build("podium");
}

MeshRef WaterPacketSolid() {
    MeshBuilder b;
    const Color water = Rgb(0.22f, 0.58f, 1.0f);
    b.Add(*meshes::Cylinder(0.52f, 1.05f, 20), {0, 0.56f, 0}, kIdentity, Vec3(1), water);
    b.Add(*meshes::Sphere(0.52f, 20, 8), {0, 1.08f, 0}, kIdentity, {1, 0.25f, 1}, Rgb(0.45f, 0.75f, 1.0f));
    b.Add(*meshes::Cylinder(0.34f, 0.34f, 16), {0, 1.62f, 0}, kIdentity, Vec3(1), Rgb(0.70f, 0.50f, 0.32f));
    b.Add(*meshes::Torus(0.42f, 0.06f, 20, 6), {0, 1.42f, 0}, kIdentity, Vec3(1), Rgb(0.95f, 0.30f, 0.35f));
    // A drop on the front as its label.
    b.Add(*meshes::Teardrop(0.2f, 0.5f, 12, 6), {0, 0.42f, -0.66f}, EulerDegrees(-10, 0, 0), {1, 1, 0.45f}, Rgb(1, 1, 1));
    return b.Build("water packet");
}

}  // namespace

std::shared_ptr<FarmArt> FarmArt::Make() {
    auto a = std::make_shared<FarmArt>();

    Parts p;
    a->initial = Enlarged(Bud(p), 2.1f);
    a->kinds = {Tulip(p), Daisy(p), Sunflower(p), Bellflower(p), Lavender(p), Rose(p), Lotus(p), Crystal(p), StarLily(p)};
    // Works by reference, so each look is replaced in place and the order of the list above is
    // kept.
    for (FlowerLook& look : a->kinds) look = Enlarged(std::move(look), 1.3f);

    // The base colour is left at its default because the tints were already given to the parts
    // when the meshes were built.
    a->flowers = Material::Make("Flowers", {});
    a->flowers->specular = 0.25f;
    a->flowers->rim = 0.35f;
    a->crystal = Material::Make("Crystal", Rgb(1, 1, 1));
    a->crystal->specular = 0.9f;
    a->crystal->rim = 0.8f;
    a->crystal->emission = 0.45f;
    a->soil = Material::Make("Soil", {}, Shading::Lit,
                             textures::SoftNoise(Rgb(0.46f, 0.30f, 0.20f), Rgb(0.60f, 0.41f, 0.27f), 64, 5, 9));
    a->soil->specular = 0;
    a->soil->rim = 0.1f;
    a->grass = Material::Make("Farm Grass", {}, Shading::Lit,
                              textures::SoftNoise(Rgb(0.44f, 0.76f, 0.34f), Rgb(0.56f, 0.86f, 0.40f), 64, 6, 3));
    a->grass->mainTextureScale = {3, 3};
    a->grass->specular = 0;
    a->grass->rim = 0.1f;
    a->painted = Material::Make("Painted", {});
    a->painted->specular = 0.1f;

    TextureRef dot = textures::SoftDot(64, 0.3f);
    // Petals are alpha blended and can cover what lies behind them; the sparkles below are
    // additive and can only brighten it.
    a->petalBurst = Material::Make("Petal Burst", Rgb(1, 1, 1), Shading::Alpha, dot);
    a->sparkle = Material::Make("Sparkle", Rgb(1, 1, 1), Shading::Additive, textures::SoftDot(64, 0.05f));
    a->beamLine = Material::Make("Water Beam", Rgb(1, 1, 1, 0.95f), Shading::Alpha,
                                 textures::WaterRipples(Rgb(0.16f, 0.50f, 1.0f), Rgb(0.88f, 0.97f, 1.0f)));
    a->orbGlass = Material::Make("Orb Glass", Rgb(0.50f, 0.80f, 1.0f, 0.5f), Shading::Alpha);
    a->orbGlass->specular = 0.9f;
    a->orbGlass->rim = 0.9f;
    a->orbCore = Material::Make("Orb Core", Rgb(0.45f, 0.75f, 1.0f), Shading::Additive);
    a->splash = Material::Make("Splash", Rgb(0.82f, 0.93f, 1.0f), Shading::Alpha, textures::SoftDot(64, 0.4f));
    a->mist = Material::Make("Mist", Rgb(0.55f, 0.80f, 1.0f), Shading::Additive, textures::SoftDot(64, 0.0f));
    a->highlight = Material::Make("Tile Highlight", Rgb(1.0f, 0.85f, 0.30f), Shading::Additive);
    a->stageFloor = Material::Make("Stage Floor", {}, Shading::Lit,
                                   textures::SoftNoise(Rgb(0.86f, 0.80f, 1.0f), Rgb(0.78f, 0.72f, 0.97f), 64, 4, 21));
    a->stageFloor->mainTextureScale = {6, 6};
    a->stageFloor->specular = 0;
    a->stageFloor->rim = 0;
    a->stageFloor->emission = 0.35f;
    a->stage = Material::Make("Stage", {});
    a->stage->specular = 0.3f;
    a->stage->emission = 0.25f;
    a->waterGlass = Material::Make("Jar Glass", Rgb(0.80f, 0.92f, 1.0f, 0.35f), Shading::Alpha);
    a->waterGlass->specular = 1.0f;
    a->waterGlass->rim = 0.9f;

    a->soilTiles = SoilTiles();
    a->islandSides = IslandSides();
    a->islandTop = meshes::Cylinder(kIslandRadius, 0.1f, 48);
    a->fence = Fence();
    a->orb = meshes::Sphere(0.3f, 16, 10);
    a->orbCoreMesh = meshes::Sphere(0.16f, 10, 6);
    a->orbRing = meshes::Torus(0.42f, 0.035f, 24, 5);
    // Radius 0.92 is half a tile's 1.84, so the ring follows the tile's edge. With its thickness
    // it reaches 0.98, still short of 1, the midpoint between neighbouring tiles.
    a->highlightRing = meshes::Torus(0.92f, 0.06f, 32, 5);
    a->highlightGlow = meshes::Plane({1.9f, 1.9f}, 1);
    a->podiumBase = PodiumBase();
    a->waterPacket = WaterPacketSolid();
    a->waterPacketGlass = meshes::Cylinder(0.62f, 1.3f, 20);
    a->floor = meshes::Cylinder(40, 0.2f, 48);
    return a;
}

}  // namespace rw::content
