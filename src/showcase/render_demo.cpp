/*
 * Builds two scenes in code from generated meshes and textures, then runs them in a window to save
 * a picture or to time the renderer. Each builder makes a Palette, sets up sky, sun and camera,
 * and places its objects along the curve given by PathX, so path, props and shadows share one
 * bend. The runners create a Runtime, give it a window, install rendering and load the scene, in
 * that order, before the first frame. Frames advance by a fixed 1/60 second, so motion does not
 * depend on the machine's speed.
 */
#include "showcase/render_demo.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "backends/window_backend.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/light.h"
#include "platform/render/particles.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw::demo {

namespace {

constexpr float kPathHeight = 0.6f;  // the level sits this far above the ground
// Used by the path mesh, the shadow probe and the scenery offsets, so a change moves all three
// together.
constexpr float kPathWidth = 4.2f;

// Turns its object about the world up axis.
struct Spin : Component {
    float degreesPerSecond = 20;
    explicit Spin(float d) : degreesPerSecond(d) {}
    void Tick() override { gameObject().Rotate(axis::up, degreesPerSecond * time().deltaTime); }
};

// Scrolls a material's texture along u, as the game's water beam does.
struct ScrollTexture : Component {
    MaterialRef material;
    float speed;
    ScrollTexture(MaterialRef m, float s) : material(std::move(m)), speed(s) {}
    // Changes the shared material, so everything drawn with it scrolls, and a second ScrollTexture
    // on the same material would add its speed.
    void Tick() override { material->mainTextureOffset.x -= speed * time().deltaTime; }
};

Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// The path swings 1.4 units to either side and repeats about every 90 units of z.
float PathX(float z) { return 1.4f * std::sin(z * 0.07f); }
// `lateral` runs along world x rather than square to the curve; the slope stays below 0.1, so the
// difference is small. `lift` counts from the path's surface, not from the ground.
Vec3 PathPoint(float z, float lateral = 0, float lift = 0) { return {PathX(z) + lateral, kPathHeight + lift, z}; }

struct Palette {
    // Models joined by MeshBuilder carry their colours in their vertices, so the wizard, the
    // enemies, the trees and the flowers can share this one material.
    MaterialRef vertexLit = Material::Make("Vertex Colours", {});
    MaterialRef grass;
    MaterialRef path;
    MaterialRef pathSide = Material::Make("Path Side", Rgb(0.86f, 0.72f, 0.52f));
    MaterialRef soil;
    MaterialRef rock = Material::Make("Rock", Rgb(0.72f, 0.74f, 0.80f));
    MaterialRef crate;
    MaterialRef gold = Material::Make("Gold", Rgb(1.0f, 0.80f, 0.25f));
    MaterialRef drop = Material::Make("Water Drop", Rgb(0.35f, 0.72f, 1.0f, 0.82f), Shading::Alpha);
    MaterialRef gateBlue = Material::Make("Gate Plus", Rgb(0.30f, 0.62f, 1.0f, 0.6f), Shading::Alpha);
    MaterialRef gateRed = Material::Make("Gate Times", Rgb(1.0f, 0.40f, 0.45f, 0.6f), Shading::Alpha);
    MaterialRef beam;
    MaterialRef sparkle;
    MaterialRef splash;
    MaterialRef podium = Material::Make("Podium", Rgb(1.0f, 0.86f, 0.62f));

    // The materials with initialisers above exist before this body runs, which is why drop and the
    // gate materials can be adjusted here.
    Palette() {
        grass = Material::Make("Grass", {}, Shading::Lit,
                               textures::SoftNoise(Rgb(0.42f, 0.76f, 0.33f), Rgb(0.56f, 0.86f, 0.40f), 128, 6, 3));
        // Repeats the noise 40 times in each direction, so that it is not stretched over the
        // 600-unit ground.
        grass->mainTextureScale = {40, 40};
        grass->specular = 0;
        // Rim light is strongest at a glancing angle, which is how most of a flat ground is seen,
        // so it would wash out the distance.
        grass->rim = 0;
        path = Material::Make("Path", {}, Shading::Lit,
                              textures::Checker(Rgb(1.0f, 0.86f, 0.62f), Rgb(0.97f, 0.79f, 0.55f), 4, 256));
        path->specular = 0.05f;
        path->rim = 0;
        soil = Material::Make("Soil", {}, Shading::Lit,
                              textures::SoftNoise(Rgb(0.55f, 0.36f, 0.24f), Rgb(0.66f, 0.45f, 0.30f), 64, 5, 9));
        soil->specular = 0;
        crate = Material::Make("Crate", {}, Shading::Lit,
                               textures::Stripes(Rgb(0.86f, 0.60f, 0.34f), Rgb(0.76f, 0.50f, 0.28f), 4, 0.15f));
        drop->specular = 0.8f;
        drop->rim = 0.6f;
        // Gate panels: more solid at the foot, fading towards the top.
        TextureRef fade = textures::Gradient({1, 1, 1, 1}, {1, 1, 1, 0.45f}, 32);
        // Both gates share one texture and take their colour from the material. With a base alpha
        // of 0.6, the fade leaves 0.6 at the foot and 0.27 at the top.
        gateBlue->mainTexture = gateRed->mainTexture = fade;
        // Lets the panels be seen from behind as well as from the front.
        gateBlue->doubleSided = gateRed->doubleSided = true;
        beam = Material::Make("Water Beam", Rgb(1, 1, 1, 0.95f), Shading::Alpha,
                              textures::WaterRipples(Rgb(0.18f, 0.52f, 1.0f), Rgb(0.88f, 0.97f, 1.0f)));
        // Additive blending brightens whatever lies behind, so overlapping sparkles glow, while
        // the splash below covers its background by its alpha.
        sparkle = Material::Make("Sparkle", Rgb(0.65f, 0.88f, 1.0f), Shading::Additive, textures::SoftDot(64, 0.05f));
        splash = Material::Make("Splash", Rgb(0.80f, 0.92f, 1.0f), Shading::Alpha, textures::SoftDot(64, 0.35f));
    }
};

// ---- models built from primitives ----

MeshRef Wizard() {
    // Parts are placed with the model's origin at the feet, so Place can put it straight on a path
    // point. The later models follow the same rule.
    MeshBuilder b;
    b.Add(*meshes::Cone(0.48f, 1.15f, 20), {0, 0.58f, 0}, kIdentity, Vec3(1), Rgb(0.50f, 0.32f, 0.86f));
    b.Add(*meshes::Sphere(0.27f, 18, 12), {0, 1.28f, 0}, kIdentity, Vec3(1), Rgb(1.0f, 0.82f, 0.68f));
    b.Add(*meshes::Torus(0.33f, 0.06f, 20, 8), {0, 1.44f, 0}, kIdentity, Vec3(1), Rgb(0.30f, 0.18f, 0.60f));
    b.Add(*meshes::Cone(0.28f, 0.62f, 16), {0, 1.76f, -0.04f}, EulerDegrees(-12, 0, 0), Vec3(1), Rgb(0.36f, 0.22f, 0.70f));
    b.Add(*meshes::Cylinder(0.035f, 0.9f, 8), {0.42f, 0.95f, 0.18f}, EulerDegrees(35, 0, -10), Vec3(1), Rgb(0.55f, 0.36f, 0.20f));
    b.Add(*meshes::Sphere(0.08f, 10, 8), {0.46f, 1.32f, 0.44f}, kIdentity, Vec3(1), Rgb(0.45f, 0.85f, 1.0f));
    return b.Build("wizard");
}

MeshRef Skeleton() {
    MeshBuilder b;
    Color bone = Rgb(0.96f, 0.94f, 0.88f);
    b.Add(*meshes::Capsule(0.26f, 1.0f, 12, 3), {0, 0.85f, 0}, kIdentity, Vec3(1), bone);
    b.Add(*meshes::Sphere(0.25f, 12, 8), {0, 1.55f, 0}, kIdentity, Vec3(1), bone);
    // The eyes sit on the -z side, so that is the model's front before any rotation, opposite to
    // the side the wizard's staff leans towards. Their centres lie about 0.23 from the head's
    // centre, so 0.04 of each shows beyond its 0.25 radius.
    b.Add(*meshes::Sphere(0.06f, 6, 4), {-0.09f, 1.58f, -0.21f}, kIdentity, Vec3(1), Rgb(0.15f, 0.12f, 0.2f));
    b.Add(*meshes::Sphere(0.06f, 6, 4), {0.09f, 1.58f, -0.21f}, kIdentity, Vec3(1), Rgb(0.15f, 0.12f, 0.2f));
    b.Add(*meshes::Capsule(0.08f, 0.55f, 6, 2), {-0.22f, 0.22f, 0}, kIdentity, Vec3(1), bone);
    b.Add(*meshes::Capsule(0.08f, 0.55f, 6, 2), {0.22f, 0.22f, 0}, kIdentity, Vec3(1), bone);
    return b.Build("skeleton");
}

MeshRef Orc() {
    MeshBuilder b;
    Color skin = Rgb(0.45f, 0.75f, 0.35f);
    // The body spans heights 0.5 to 1.3. The legs below end at 0.5, and the head reaches down to
    // 1.19, so no gap shows between the parts.
    b.Add(*meshes::Box({0.9f, 0.8f, 0.6f}), {0, 0.9f, 0}, kIdentity, Vec3(1), Rgb(0.60f, 0.42f, 0.28f));
    b.Add(*meshes::Sphere(0.36f, 16, 12), {0, 1.55f, 0}, kIdentity, Vec3(1), skin);
    b.Add(*meshes::Cone(0.07f, 0.2f, 8), {-0.15f, 1.45f, -0.3f}, EulerDegrees(-70, 0, 0), Vec3(1), Rgb(1, 1, 0.9f));
    b.Add(*meshes::Cone(0.07f, 0.2f, 8), {0.15f, 1.45f, -0.3f}, EulerDegrees(-70, 0, 0), Vec3(1), Rgb(1, 1, 0.9f));
    b.Add(*meshes::Cylinder(0.14f, 0.5f, 10), {-0.25f, 0.25f, 0}, kIdentity, Vec3(1), skin);
    b.Add(*meshes::Cylinder(0.14f, 0.5f, 10), {0.25f, 0.25f, 0}, kIdentity, Vec3(1), skin);
    return b.Build("orc");
}

MeshRef Tree(Color leaves) {
    MeshBuilder b;
    b.Add(*meshes::Cylinder(0.16f, 1.0f, 10), {0, 0.5f, 0}, kIdentity, Vec3(1), Rgb(0.55f, 0.38f, 0.24f));
    // The lower cone covers 0.8 to 2.3 and the upper one 1.7 to 2.9, so the trunk's top and the
    // join are hidden. The upper is mixed 12% towards white to set the two apart.
    b.Add(*meshes::Cone(0.95f, 1.5f, 16), {0, 1.55f, 0}, kIdentity, Vec3(1), leaves);
    b.Add(*meshes::Cone(0.72f, 1.2f, 16), {0, 2.3f, 0}, kIdentity, Vec3(1), Mix(leaves, Rgb(1, 1, 1), 0.12f));
    return b.Build("tree");
}

MeshRef Flower(Color petals) {
    MeshBuilder b;
    b.Add(*meshes::Cylinder(0.04f, 0.6f, 6), {0, 0.3f, 0}, kIdentity, Vec3(1), Rgb(0.35f, 0.70f, 0.30f));
    MeshRef petal = meshes::Sphere(0.14f, 8, 5);
    // Five petals, 72 degrees apart. Only the position is turned: a sphere flattened in height
    // looks the same from every side, so the petal needs no rotation of its own.
    for (int i = 0; i < 5; ++i)
        b.Add(*petal, Quat(EulerDegrees(0, 72.0f * i, 0)) * Vec3(0, 0.66f, 0.16f), kIdentity, {1, 0.55f, 1}, petals);
    b.Add(*meshes::Sphere(0.09f, 8, 5), {0, 0.68f, 0}, kIdentity, Vec3(1), Rgb(1.0f, 0.85f, 0.25f));
    return b.Build("flower");
}

MeshRef GateFrame() {
    MeshBuilder b;
    Color post = Rgb(0.98f, 0.98f, 1.0f);
    b.Add(*meshes::Cylinder(0.11f, 2.4f, 12), {-0.95f, 1.2f, 0}, kIdentity, Vec3(1), post);
    b.Add(*meshes::Cylinder(0.11f, 2.4f, 12), {0.95f, 1.2f, 0}, kIdentity, Vec3(1), post);
    // Turned 90 degrees to lie along x. It reaches 1.0 either way, just past the post centres at
    // 0.95 and within their 0.11 radius, so its ends stay hidden.
    b.Add(*meshes::Cylinder(0.11f, 2.0f, 12), {0, 2.4f, 0}, EulerDegrees(0, 0, 90), Vec3(1), post);
    b.Add(*meshes::Sphere(0.17f, 12, 8), {-0.95f, 2.45f, 0}, kIdentity, Vec3(1), Rgb(1.0f, 0.82f, 0.3f));
    b.Add(*meshes::Sphere(0.17f, 12, 8), {0.95f, 2.45f, 0}, kIdentity, Vec3(1), Rgb(1.0f, 0.82f, 0.3f));
    return b.Build("gate frame");
}

// ---- scene helpers ----

GameObject& Place(Scene& s, const char* name, MeshRef mesh, MaterialRef mat, Vec3 pos, Quat rot = kIdentity,
                  Vec3 scale = Vec3(1), bool shadow = false, GameObject* parent = nullptr) {
    GameObject& o = s.CreateObject(name, parent);
    // With a parent, position and rotation are local to it; without one they are in world space.
    // The scale is local in both cases, so a child also takes on its parent's scale.
    if (parent) {
        o.SetLocalPosition(pos);
        o.SetLocalRotation(rot);
    } else {
        o.SetPositionAndRotation(pos, rot);
    }
    o.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    r.castsShadow = shadow;
    return o;
}

void Sun(Scene& s, Vec3 euler, Color colour, float intensity) {
    GameObject& sun = s.CreateObject("Directional Light");
    sun.SetEulerAngles(euler);
    Light& l = sun.AddComponent<Light>();
    l.color = colour;
    l.intensity = intensity;
}

void DaySky(Scene& s) {
    SceneLighting& light = s.System<SceneLighting>();
    SkyGradient sky;
    sky.top = Rgb(0.22f, 0.55f, 0.97f);
    sky.horizon = Rgb(0.78f, 0.91f, 1.0f);
    sky.bottom = Rgb(0.62f, 0.80f, 0.66f);
    sky.exponent = 0.55f;
    light.skybox = Material::MakeSky("Day Sky", sky);
    // Nearly the horizon's colour, so distant objects melt into the sky instead of ending at a
    // visible edge.
    light.fogColor = Rgb(0.80f, 0.91f, 1.0f);
    light.fogStart = 25;
    light.fogEnd = 130;
    // Comes after the sky is assigned, so that the refresh works from the new gradient.
    light.RefreshEnvironment();
    // Shadows land on the raised path where there is path, else on the ground.
    light.groundProbe = [](Vec3 p) -> std::optional<float> {
        // Half the width is 2.1: at z = 0 a point 2.0 aside gets the path's height, and one 2.2
        // aside gets no value and falls to the ground.
        if (p.z > -6 && p.z < 70 && std::fabs(p.x - PathX(p.z)) < kPathWidth / 2) return kPathHeight;
        return std::nullopt;
    };
}

Camera& MainCamera(Scene& s, Vec3 position, Vec3 lookAt, float fov) {
    GameObject& o = s.CreateObject("Main Camera");
    o.SetTag(Camera::MAIN_CAMERA_TAG);
    o.SetPosition(position);
    o.LookAt(lookAt);
    Camera& c = o.AddComponent<Camera>();
    c.fieldOfView = fov;
    // Well beyond the end of the fog at 130, so geometry is fully fogged before it is clipped.
    c.farClip = 400;
    return c;
}

ParticleSystem& Sparkles(Scene& s, GameObject& parent, const Palette& p) {
    // Parented to the object it decorates, so the emitter moves and turns with it.
    GameObject& o = s.CreateObject("Sparkles", &parent);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.material = p.sparkle;
    ps.shape = ParticleSystem::Shape::Sphere;
    ps.radius = 0.45f;
    // At 14 a second and an average life of 0.85 seconds, about 12 sparkles are alive at a time.
    ps.rateOverTime = 14;
    ps.startLifetime = {0.6f, 1.1f};
    ps.startSpeed = {0.2f, 0.5f};
    ps.startSize = {0.12f, 0.26f};
    ps.endSize = 0.2f;
    ps.colorOverLifetime = {{0, Rgb(1, 1, 1, 0)}, {0.2f, Rgb(1, 1, 1, 1)}, {1, Rgb(1, 1, 1, 0)}};
    return ps;
}

ParticleSystem& Splash(Scene& s, Vec3 at, const Palette& p, float rate = 60) {
    GameObject& o = s.CreateObject("Splash");
    o.SetPosition(at);
    o.SetEulerAngles({-90, 0, 0});  // emit straight up
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.material = p.splash;
    // Drops already in the air keep their own course if the emitter moves.
    ps.simulationSpace = ParticleSystem::Space::World;
    ps.angle = 35;
    ps.radius = 0.15f;
    ps.rateOverTime = rate;
    ps.startLifetime = {0.6f, 1.0f};
    ps.startSpeed = {2.5f, 4.5f};
    ps.startSize = {0.14f, 0.3f};
    ps.startColor = Rgb(0.75f, 0.90f, 1.0f);
    ps.startColor2 = Rgb(1, 1, 1);
    ps.gravity = 1;
    ps.endSize = 0.4f;
    ps.colorOverLifetime = {{0, Rgb(1, 1, 1, 0.9f)}, {0.7f, Rgb(1, 1, 1, 0.7f)}, {1, Rgb(1, 1, 1, 0)}};
    return ps;
}

std::vector<Vec3> PathPoints(float from, float to, float step) {
    std::vector<Vec3> pts;
    // The small margin keeps rounding in the repeated additions from dropping an end point that
    // falls on a step. Otherwise the last point is the last whole step: from -6 to 58 by 1.5 it is
    // 57, giving 43 points.
    for (float z = from; z <= to + 1e-3f; z += step) pts.push_back(PathPoint(z));
    return pts;
}

// The farm: 25 tiles of soil, each with a flower, around `centre`.
void Farm(Scene& s, GameObject& root, const std::vector<MeshRef>& flowers, const Palette& p) {
    // Tiles of 1.8 on a spacing of 2 leave gaps of 0.2. One mesh serves all 25.
    MeshRef tile = meshes::Box({1.8f, 0.3f, 1.8f});
    for (int i = 0; i < 25; ++i) {
        int row = i / 5, col = i % 5;
        // Rows and columns run from -4 to 4, so the grid is centred on the root. Everything is a
        // child of it, so moving or spinning the root carries the whole farm.
        Vec3 local{2.0f * row - 4, 0, 2.0f * col - 4};
        Place(s, "Tile", tile, p.soil, local + Vec3(0, 0.15f, 0), kIdentity, Vec3(1), false, &root);
        // Gives sizes 1.0, 1.7, 2.4, 1.35 and 2.05 along a row, and the same again in the next.
        // The pattern is fixed, so every build looks alike.
        float grow = 1.0f + 0.35f * ((i * 7) % 5);
        // Starts at 0.3, the top of the tile. The flower list must not be empty, as its size is
        // the divisor that picks the kind.
        Place(s, "Flower", flowers[i % flowers.size()], p.vertexLit, local + Vec3(0, 0.3f, 0),
              EulerDegrees(0, 37.0f * i, 0), Vec3(grow), true, &root);
    }
}

}  // namespace

void BuildShowcaseScene(Scene& s) {
    Palette p;
    DaySky(s);
    Sun(s, {45, 60, 0}, Rgb(1.0f, 0.95f, 0.86f), 0.8f);
    MainCamera(s, PathPoint(-3.5f, 0, 6.5f), PathPoint(10, 0, 0), 60);

    Place(s, "Ground", meshes::Plane({600, 600}, 4), p.grass, {0, 0, 0});
    // The ribbon's points are already in world coordinates, so the object itself stays at the
    // origin.
    GameObject& path = Place(s, "Path", meshes::Ribbon(PathPoints(-6, 58, 1.5f), kPathWidth, kPathHeight), p.path, {0, 0, 0});
    path.SetTag("Spline");

    // The character, with a beam of water from its wand onto an enemy ahead.
    GameObject& wizard = Place(s, "Character", Wizard(), p.vertexLit, PathPoint(4.5f, 0.2f), EulerDegrees(0, 8, 0),
                               Vec3(1.0f), true);
    // The same local point as the staff's tip in Wizard(), carried through the placement and the
    // turn. If one moves, the other has to follow.
    Vec3 wand = wizard.TransformPoint({0.46f, 1.32f, 0.44f});
    // One unit in front of the first skeleton, which stands at 14.5 with the same sideways offset.
    Vec3 hit = PathPoint(13.5f, 0.9f, 1.0f);
    {
        GameObject& beam = s.CreateObject("Beam");
        auto& line = beam.AddComponent<LineRenderer>();
        line.sharedMaterial = p.beam;
        // The middle point is raised by 0.6, so the beam arcs instead of running straight.
        line.points = {wand, Lerp(wand, hit, 0.5f) + Vec3(0, 0.6f, 0), hit};
        line.widthMultiplier = 0.55f;
        line.endWidth = 0.8f;
        // One repeat of the ripple for every 3 units, so a 9-unit beam shows three. The points
        // have to be set first, because the length comes from them.
        p.beam->mainTextureScale = {line.length() / 3, 1};
        beam.AddComponent<ScrollTexture>(p.beam, 8.0f);
        Splash(s, hit - Vec3(0, 0.6f, 0), p, 50);
    }

    // Enemies along the path.
    MeshRef skeleton = Skeleton(), orc = Orc();
    Place(s, "Skeleton", skeleton, p.vertexLit, PathPoint(14.5f, 0.9f), EulerDegrees(0, 185, 0), Vec3(1.1f), true);
    Place(s, "Orc", orc, p.vertexLit, PathPoint(22, -1.0f), EulerDegrees(0, 170, 0), Vec3(1.2f), true);
    Place(s, "Skeleton", skeleton, p.vertexLit, PathPoint(30, 0.8f), EulerDegrees(0, 200, 0), Vec3(1.1f), true);
    GameObject& bat = Place(s, "Bat", meshes::Torus(0.5f, 0.14f, 24, 10), p.gold, PathPoint(26, 0.5f, 2.2f),
                            EulerDegrees(70, 0, 0), Vec3(1), true);
    bat.AddComponent<Spin>(60.0f);

    // Water drops to collect, each with its own sparkle.
    MeshRef drop = meshes::Teardrop(0.32f, 0.8f);
    for (int i = 0; i < 4; ++i) {
        GameObject& d = Place(s, "Water Drop", drop, p.drop, PathPoint(8.0f + i * 1.3f, -1.1f, 0.9f), kIdentity, Vec3(1), true);
        d.AddComponent<Spin>(90.0f);
        Sparkles(s, d, p);
    }

    // A pair of gates.
    MeshRef frame = GateFrame();
    MeshRef panel = meshes::Box({1.8f, 2.2f, 0.06f});
    for (int side = 0; side < 2; ++side) {
        // Each frame is scaled to 0.95, so its posts span about 1.0 to either side of its centre.
        // Centred at 1.05 left and right, the two fill the 4.2-unit path without their posts
        // crossing.
        float lateral = side == 0 ? -1.05f : 1.05f;
        GameObject& g = Place(s, "Gate", frame, p.vertexLit, PathPoint(18, lateral), kIdentity, Vec3(0.95f), true);
        // A separate object because it needs a transparent material. It is 1.8 wide, so its edges
        // at 0.9 end inside the posts.
        Place(s, "Gate Panel", panel, side == 0 ? p.gateBlue : p.gateRed, {0, 1.2f, 0}, kIdentity, Vec3(1), false, &g);
    }

    // Scenery beside the path: trees, rocks and crates.
    MeshRef treeA = Tree(Rgb(0.30f, 0.70f, 0.32f)), treeB = Tree(Rgb(0.45f, 0.78f, 0.28f));
    MeshRef rock = meshes::Sphere(0.6f, 14, 10), crate = meshes::Box(Vec3(0.9f));
    for (int i = 0; i < 22; ++i) {
        float z = 2 + i * 3.1f;
        for (float sideSign : {-1.0f, 1.0f}) {
            // The nearest items stand 3.7 from the path's centre, clear of its 2.1 half-width, and
            // the others at 5.0 or 6.3. The remainder varies the distance without random numbers.
            float x = PathX(z) + sideSign * (kPathWidth / 2 + 1.6f + 1.3f * ((i * 5 + (sideSign > 0)) % 3));
            // The right side is one kind ahead of the left. Trees are the even kinds, so each tree
            // faces a rock or a crate.
            int kind = (i + (sideSign > 0 ? 1 : 0)) % 4;
            Vec3 at{x, 0, z + sideSign * 0.7f};
            if (kind == 0 || kind == 2)
                Place(s, "Tree", kind == 0 ? treeA : treeB, p.vertexLit, at, EulerDegrees(0, 40.0f * i, 0),
                      Vec3(1.0f + 0.15f * (i % 3)), true);
            else if (kind == 1)
                Place(s, "Rock", rock, p.rock, at + Vec3(0, 0.25f, 0), EulerDegrees(10, 30.0f * i, 0), {1.2f, 0.7f, 1.0f}, true);
            else
                Place(s, "Crate", crate, p.crate, at + Vec3(0, 0.45f, 0), EulerDegrees(0, 25.0f * i, 0), Vec3(1), true);
        }
    }
    // Posts on the path, cylinders with a gold cap.
    MeshRef post = meshes::Cylinder(0.18f, 1.2f, 16), cap = meshes::Cone(0.24f, 0.4f, 16);
    for (float z : {6.5f, 25.0f, 38.0f}) {
        for (float lat : {-1.9f, 1.9f}) {
            // Raised by half its 1.2 height to stand on the path. At 1.9 aside with a radius of
            // 0.18 it reaches 2.08, just inside the edge.
            GameObject& po = Place(s, "Post", post, p.podium, PathPoint(z, lat, 0.6f), kIdentity, Vec3(1), true);
            // Placed relative to the post: its top is at 0.6, and half the 0.4-high cone brings
            // the centre to 0.8.
            Place(s, "Cap", cap, p.gold, {0, 0.8f, 0}, kIdentity, Vec3(1), false, &po);
        }
    }

    // The farm at the end of the path.
    std::vector<MeshRef> flowers = {Flower(Rgb(1.0f, 0.45f, 0.65f)), Flower(Rgb(1.0f, 0.95f, 0.95f)),
                                    Flower(Rgb(0.70f, 0.50f, 1.0f)), Flower(Rgb(1.0f, 0.62f, 0.25f))};
    GameObject& farm = s.CreateObject("Farm");
    // The lift of -0.6 cancels the path's height, so the farm lies on the ground, raised by 0.05.
    farm.SetPosition(PathPoint(68, 0, -0.6f) + Vec3(0, 0.05f, 0));
    Farm(s, farm, flowers, p);

    // The shop's farm preview: a second camera over a turning copy, far from the level,
    // drawn into the top right of the screen.
    GameObject& shop = s.CreateObject("Shop Farm");
    // The ground ends at x = 300, so it does not reach under this copy, and the main camera looks
    // along the path, at right angles to it.
    shop.SetPosition({400, 0, 0});
    // Its top is at the root's height, where the tiles begin. The radius of 7.5 covers the grid's
    // corners, about 6.9 from the centre.
    Place(s, "Podium", meshes::Cylinder(7.5f, 0.6f, 48), p.podium, {0, -0.3f, 0}, kIdentity, Vec3(1), false, &shop);
    Farm(s, shop, flowers, p);
    shop.AddComponent<Spin>(12.0f);
    GameObject& shopCamObj = s.CreateObject("Shop Camera");
    shopCamObj.SetPosition({400, 13, -13});
    shopCamObj.LookAt({400, 0, 0});
    Camera& shopCam = shopCamObj.AddComponent<Camera>();
    shopCam.depth = 1;
    shopCam.fieldOfView = 45;
    // Fractions of the screen. Both axes end at 0.96, which leaves a margin of 4% at the right and
    // at the top.
    shopCam.viewport = {0.52f, 0.76f, 0.44f, 0.2f};
    // The preview fills its own rectangle with a flat colour instead of the day sky.
    shopCam.clearsToSky = false;
    shopCam.clearColor = Rgb(1.0f, 0.93f, 0.80f);
}

void BuildBenchScene(Scene& s) {
    Palette p;
    DaySky(s);
    Sun(s, {42, 35, 0}, Rgb(1.0f, 0.95f, 0.86f), 0.8f);
    MainCamera(s, PathPoint(-3.5f, 0, 6.5f), PathPoint(10, 0, 0), 60);
    Place(s, "Ground", meshes::Plane({600, 600}, 4), p.grass, {0, 0, 0});
    Place(s, "Path", meshes::Ribbon(PathPoints(-6, 70, 1.5f), kPathWidth, kPathHeight), p.path, {0, 0, 0});

    // 198 more meshes: six kinds in three materials each, filling the view.
    const MeshRef kinds[] = {Tree(Rgb(0.3f, 0.7f, 0.32f)), meshes::Sphere(0.6f, 12, 8), meshes::Box(Vec3(0.9f)),
                             Flower(Rgb(1, 0.45f, 0.65f)), meshes::Cylinder(0.3f, 1.4f, 16), Skeleton()};
    MaterialRef mats[] = {p.vertexLit, p.rock, Material::Make("Tint", Rgb(1.0f, 0.85f, 0.7f))};
    int made = 0;
    // Six to a row makes 33 rows, from z = 6 to 82.8.
    for (int row = 0; made < 198; ++row) {
        float z = 6 + row * 2.4f;
        float half = 1.2f + 0.32f * (z - 1);  // the view widens with distance
        for (int c = 0; c < 6 && made < 198; ++c, ++made) {
            // Centres of six equal cells across the view: with a half-width of 2.8, the first row
            // sits at 0.47, 1.4 and 2.33 to either side of the path's middle.
            float x = PathX(z) - half + (2 * half) * (c + 0.5f) / 6;
            // Each column keeps one kind and each row changes the material, which makes 18
            // pairings of eleven objects each. Every second object casts a shadow, 99 in all.
            Place(s, "Prop", kinds[made % 6], mats[(made / 6) % 3], {x, (c == 2 || c == 3) ? kPathHeight : 0, z},
                  EulerDegrees(0, 33.0f * made, 0), Vec3(1), made % 2 == 0);
        }
    }
    // About 300 live particles: six looping emitters of 50 a second living a second.
    for (int i = 0; i < 6; ++i) {
        ParticleSystem& ps = Splash(s, PathPoint(9.0f + i * 4, i % 2 ? 1.2f : -1.2f, 0.2f), p, 50);
        // A fixed life replaces the splash's range of 0.6 to 1 second, so the number alive settles
        // at the rate itself.
        ps.startLifetime = {1, 1};
        // Half the emitters use additive blending and half alpha, so both kinds are drawn.
        if (i % 2) ps.material = p.sparkle;
    }
    GameObject& beam = s.CreateObject("Beam");
    auto& line = beam.AddComponent<LineRenderer>();
    line.sharedMaterial = p.beam;
    line.points = {PathPoint(3, 0, 2), PathPoint(14, 0.8f, 1)};
    line.widthMultiplier = 0.6f;
    beam.AddComponent<ScrollTexture>(p.beam, 8.0f);
    // 30 world-space labels like the enemies' level labels: a plate and a number.
    for (int i = 0; i < 30; ++i) {
        GameObject& label = s.CreateObject("Label");
        label.SetPosition(PathPoint(8.0f + i * 1.7f, (i % 3 - 1) * 1.4f, 2.6f));
        Canvas& canvas = label.AddComponent<Canvas>();
        canvas.renderMode = Canvas::RenderMode::WorldSpace;
        canvas.referenceResolution = {150, 86};
        // Turns the 150 by 86 canvas into a label of about 1.28 by 0.73 world units.
        canvas.worldUnitsPerUnit = 0.0085f;
        GameObject& plate = s.CreateObject("Plate", &label);
        // Anchored to the canvas's corners, so the plate fills it whatever its size. The number
        // does the same.
        plate.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        Image& img = plate.AddComponent<Image>();
        img.color = {0.13f, 0.10f, 0.20f, 0.9f};
        img.cornerRadius = 28;
        img.outlineWidth = 6;
        img.outlineColor = {1.0f, 0.62f, 0.16f, 1};
        GameObject& number = s.CreateObject("Number", &label);
        number.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        Text& text = number.AddComponent<Text>();
        text.text = std::to_string(5 + i * 3);
        text.fontSize = 60;
        text.bold = true;
    }
}

namespace {

// Offscreen unless the caller chose a driver (a real display, say).
void PreferOffscreen() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT); }

double ThreadCpuSeconds() {
    timespec ts{};
    // Counts the calling thread alone, without time spent waiting or work done on other threads.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double ProcessCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // User and system time added together, for all threads of the process.
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}

double PeakResidentMb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // A high-water mark for the whole life of the process: it includes loading and does not fall
    // when memory is freed.
    return ru.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Pictures draw the scene whole; the benchmark at the window's own render scale.
WindowBackend* StartWindow(Runtime& runtime, int w, int h, int msaa, float renderScale) {
    // Has to come before the window is created, because SDL picks its driver when video starts.
    // The default priority lets an environment variable or a stronger hint win.
    PreferOffscreen();
    WindowSettings ws;
    ws.width = w;
    ws.height = h;
    ws.msaaSamples = msaa;
    ws.renderScale = renderScale;
    auto window = WindowBackend::Create(ws);
    if (!window) {
        log::Error(window.error);
        return nullptr;
    }
    // Taken before ownership moves to the runtime. The pointer is good only while that runtime
    // keeps this backend, so callers use it within the runtime's lifetime.
    WindowBackend* raw = window.object.get();
    runtime.SetBackend(std::move(window.object));
    runtime.pacing() = {-1, 0};  // as fast as it goes
    return raw;
}

}  // namespace

namespace {

bool WriteScreenshotOf(void (*build)(Scene&), const std::string& path, int w, int h, int frames, int msaa) {
    Runtime runtime;
    WindowBackend* window = StartWindow(runtime, w, h, msaa, 1);
    if (!window) return false;
    // Needs the window in place, since the renderer draws through its graphics context.
    InstallRendering(runtime);
    runtime.RegisterScene("Scene", build);
    runtime.LoadSceneNow("Scene");
    // At least one frame runs even for zero or a negative count, so there is a picture to save.
    // Sixty frames show one second of motion.
    for (int i = 0; i < std::max(frames, 1); ++i) runtime.Frame(1.0 / 60.0);
    return window->SaveScreenshot(path);
}

}  // namespace

bool WriteShowcaseScreenshot(const std::string& path, int w, int h, int frames, int msaa) {
    return WriteScreenshotOf(BuildShowcaseScene, path, w, h, frames, msaa);
}

bool WriteBenchScreenshot(const std::string& path, int w, int h, int frames, int msaa) {
    return WriteScreenshotOf(BuildBenchScene, path, w, h, frames, msaa);
}

bool RunRenderBenchmark(int frames, int w, int h, RenderBenchResult* result, int msaa) {
    Runtime runtime;
    WindowBackend* window = StartWindow(runtime, w, h, msaa, 0);
    if (!window) return false;
    InstallRendering(runtime);
    runtime.RegisterScene("Bench", BuildBenchScene);
    runtime.LoadSceneNow("Bench");
    // Warm up: uploads, and the emitters reach their steady count.
    for (int i = 0; i < 90; ++i) runtime.Frame(1.0 / 60.0);

    // Rules out a division by zero in the averages below. The 90 warm-up frames cover 1.5 seconds,
    // longer than a particle's one-second life, and stay outside the measurement.
    frames = std::max(frames, 1);
    const double cpu0 = ThreadCpuSeconds(), proc0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) runtime.Frame(1.0 / 60.0);
    // OpenGL queues its work, so without this wait the clock could stop while submitted frames
    // were still being drawn.
    glFinish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    RenderBenchResult r;
    r.frames = frames;
    // Read back from the renderer, so the report gives the sample count in use, which may differ
    // from the one asked for.
    r.msaaSamples = window->renderer().msaaSamples();
    r.width = w;
    r.height = h;
    // 120 frames in half a second give 240 frames a second and about 4.17 milliseconds each.
    r.fps = frames / wall;
    r.frameMilliseconds = wall * 1000 / frames;
    r.mainThreadCpuMs = (ThreadCpuSeconds() - cpu0) * 1000 / frames;
    // Can exceed the frame time when several threads work at once.
    r.processCpuMs = (ProcessCpuSeconds() - proc0) * 1000 / frames;
    const RenderStats& st = window->renderer().stats();
    r.drawCalls = st.drawCalls;
    r.triangles = st.triangles;
    r.meshes = st.meshes;
    r.particles = st.particles;
    r.shadows = st.shadows;
    r.peakResidentMb = PeakResidentMb();
    r.driver = window->videoDriver();
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, and a std::string must not be built from a null pointer.
    r.glRenderer = gpu ? gpu : "";
    std::printf(
        "render bench %dx%d on %s (%s): %.1f fps, %.2f ms/frame, main thread CPU %.2f ms/frame, all threads CPU "
        "%.2f ms/frame, %d draw calls, %lld triangles, %d meshes, %d shadows, %d particles, %d samples, peak RSS %.0f MB\n",
        w, h, r.glRenderer.c_str(), r.driver.c_str(), r.fps, r.frameMilliseconds, r.mainThreadCpuMs, r.processCpuMs,
        r.drawCalls, r.triangles, r.meshes, r.shadows, r.particles, r.msaaSamples, r.peakResidentMb);
    // Pushes the line out at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
    // The caller may pass null when the printed line is enough.
    if (result) *result = r;
    return true;
}

}  // namespace rw::demo
