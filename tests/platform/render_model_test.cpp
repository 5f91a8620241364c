// The render model without GL: meshes, textures, materials, lighting, particles,
// lines and the per-camera draw lists.
#include <gtest/gtest.h>

#include "support/checks.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/devui.h"
#include "platform/log.h"
#include "platform/render/light.h"
#include "platform/render/particles.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/render_list.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

using test::TestRuntime;

Vec3 FaceNormal(const Mesh& m, std::size_t tri) {
    const Vec3& a = m.positions[m.indices[3 * tri]];
    const Vec3& b = m.positions[m.indices[3 * tri + 1]];
    const Vec3& c = m.positions[m.indices[3 * tri + 2]];
    return glm::cross(b - a, c - a);
}

Vec3 FaceCentre(const Mesh& m, std::size_t tri) {
    return (m.positions[m.indices[3 * tri]] + m.positions[m.indices[3 * tri + 1]] + m.positions[m.indices[3 * tri + 2]]) / 3.0f;
}

// Every face of a convex mesh points away from a point inside it (degenerate pole
// triangles aside), so back-face culling keeps the outside.
int InwardFaces(const Mesh& m, Vec3 inside) {
    int inward = 0;
    for (std::size_t t = 0; t < m.triangleCount(); ++t) {
        Vec3 n = FaceNormal(m, t);
        if (glm::length(n) < 1e-9f) continue;
        if (glm::dot(n, FaceCentre(m, t) - inside) <= 0) ++inward;
    }
    return inward;
}

// ---- meshes ----

TEST(ProceduralMesh, ConvexPrimitivesAreValidAndFaceOutwards) {
    struct Case {
        const char* name;
        MeshRef mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", meshes::Box({2, 4, 6}), {-1, -2, -3}, {1, 2, 3}},
        {"sphere", meshes::Sphere(0.5f), Vec3(-0.5f), Vec3(0.5f)},
        {"capsule", meshes::Capsule(0.5f, 3), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {"cylinder", meshes::Cylinder(1, 2), {-1, -1, -1}, {1, 1, 1}},
        {"cone", meshes::Cone(1, 2), {-1, -1, -1}, {1, 1, 1}},
        {"teardrop", meshes::Teardrop(0.5f, 1.4f), {-0.5f, 0, -0.5f}, {0.5f, 1.4f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        EXPECT_EQ(m.Validate(), "");
        for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
        EXPECT_EQ(InwardFaces(m, m.bounds().Center()), 0);
        // Lathe seams may round the widest ring slightly inside the radius.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.bounds().min[k], c.min[k], 0.03f);
            EXPECT_NEAR(m.bounds().max[k], c.max[k], 0.03f);
        }
    }
    // Counts below their minimum are raised to it: the coarsest sphere still closes.
    MeshRef coarse = meshes::Sphere(1, 0, -4);
    EXPECT_EQ(coarse->Validate(), "");
    EXPECT_EQ(coarse->triangleCount(), 6u);
    EXPECT_EQ(InwardFaces(*coarse, Vec3(0)), 0);
}

TEST(ProceduralMesh, TorusFacesPointAwayFromItsTube) {
    const float R = 2, r = 0.5f;
    MeshRef torus = meshes::Torus(R, r, 20, 8);
    ASSERT_EQ(torus->Validate(), "");
    for (std::size_t t = 0; t < torus->triangleCount(); ++t) {
        Vec3 c = FaceCentre(*torus, t);
        Vec3 ring = glm::normalize(Vec3(c.x, 0, c.z)) * R;  // the tube's centre line
        EXPECT_GT(glm::dot(FaceNormal(*torus, t), c - ring), 0) << "triangle " << t;
    }
}

TEST(ProceduralMesh, RibbonFollowsThePathAtItsWidth) {
    // An L-shaped path: along +z, then along +x.
    std::vector<Vec3> pts = {{0, 1, 0}, {0, 1, 5}, {0, 1, 5}, {5, 1, 5}};  // a doubled point is dropped
    MeshRef flat = meshes::Ribbon(pts, 2);
    ASSERT_EQ(flat->Validate(), "");
    ASSERT_EQ(flat->vertexCount(), 6u);  // left and right at three points
    // At the straight ends the strip is exactly as wide as asked, level with the path.
    EXPECT_NEAR(glm::distance(flat->positions[0], flat->positions[1]), 2, 1e-4f);
    EXPECT_NEAR(glm::distance(flat->positions[4], flat->positions[5]), 2, 1e-4f);
    // At the corner the mitre keeps each leg 2 wide: the corner points lie 1 from both legs' centre lines.
    for (int k : {2, 3}) {
        EXPECT_NEAR(std::fabs(flat->positions[k].x), 1, 1e-3f);
        EXPECT_NEAR(std::fabs(flat->positions[k].z - 5), 1, 1e-3f);
    }
    for (const Vec3& p : flat->positions) EXPECT_FLOAT_EQ(p.y, 1);
    for (const Vec3& n : flat->normals) EXPECT_NEAR(n.y, 1, 1e-5f);
    EXPECT_EQ(InwardFaces(*flat, Vec3(2, 0, 2)), 0);  // every face up
    // v counts path length in widths: 10 units of path at width 2 end at v = 5.
    EXPECT_NEAR(flat->uvs.back().y, 5, 1e-4f);

    MeshRef thick = meshes::Ribbon(pts, 2, 0.5f);
    ASSERT_EQ(thick->Validate(), "");
    EXPECT_NEAR(thick->bounds().min.y, 0.5f, 1e-4f);
    EXPECT_GT(thick->triangleCount(), flat->triangleCount());
}

TEST(ProceduralMesh, RibbonsAlongOnePolylineAreEachTheRibbonOfTheirSize) {
    // Bends, a U-turn and a doubled point: every branch of the turns worked out once.
    const std::vector<Vec3> pts = {{0, 0, 0}, {0, 0.5f, 4}, {0, 0.5f, 4}, {3, 1, 6}, {6, 1, 4}, {3, 1, 6.0001f}, {0, 2, 9}};
    const std::vector<meshes::RibbonSize> sizes = {{2, 0.25f}, {4.5f, 1.6f}, {-3, 0}, {0, 1}};
    LogCapture logs;  // the last, without a width, stays empty and says so
    const std::vector<MeshRef> made = meshes::Ribbons(pts, sizes);
    ASSERT_EQ(made.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        const MeshRef alone = meshes::Ribbon(pts, sizes[i].width, sizes[i].thickness);
        const Mesh& one = *alone;
        const Mesh& m = *made[i];
        auto same = [](const auto& a, const auto& b) {
            // An empty array may have no storage at all, which memcmp must not be given.
            return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
        };
        EXPECT_TRUE(same(m.positions, one.positions));
        EXPECT_TRUE(same(m.normals, one.normals));
        EXPECT_TRUE(same(m.uvs, one.uvs));
        EXPECT_TRUE(same(m.colors, one.colors));
        EXPECT_EQ(m.indices, one.indices);
    }
    EXPECT_GT(made[1]->vertexCount(), made[2]->vertexCount());
    EXPECT_EQ(made[3]->vertexCount(), 0u);
}

TEST(ProceduralMesh, RibbonWithoutTwoPointsIsEmptyAndSaysSo) {
    LogCapture logs;
    MeshRef r = meshes::Ribbon({{1, 0, 1}, {1, 0, 1}}, 1);
    EXPECT_EQ(r->vertexCount(), 0u);
    EXPECT_NE(r->Validate(), "");
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("ribbon"), std::string::npos);
}

TEST(MeshBuilder, MergesPartsWithTransformsAndColours) {
    MeshRef box = meshes::Box(Vec3(1));
    MeshBuilder b;
    b.Add(*box, {0, 0.5f, 0}, kIdentity, Vec3(1), {1, 0, 0, 1});
    // A mirrored part must still face outwards once merged.
    b.Add(*box, {3, 0, 0}, kIdentity, {-1, 2, 1}, {0, 0, 1, 1});
    MeshRef m = b.Build("two boxes");
    ASSERT_EQ(m->Validate(), "");
    EXPECT_EQ(m->vertexCount(), 48u);
    EXPECT_EQ(m->triangleCount(), 24u);
    EXPECT_EQ(b.vertexCount(), 0u);  // the builder starts over
    EXPECT_NEAR(m->bounds().min.y, -1, 1e-5f);
    EXPECT_NEAR(m->bounds().max.x, 3.5f, 1e-5f);
    EXPECT_EQ(m->colors.front(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(m->colors.back(), (Color{0, 0, 1, 1}));
    // Each half faces away from its own box's centre.
    int inward = 0;
    for (std::size_t t = 0; t < m->triangleCount(); ++t) {
        Vec3 c = FaceCentre(*m, t);
        Vec3 centre = t < 12 ? Vec3(0, 0.5f, 0) : Vec3(3, 0, 0);
        if (glm::dot(FaceNormal(*m, t), c - centre) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
    // Normals of the stretched part stay unit length and axis-aligned.
    for (std::size_t i = 24; i < 48; ++i) EXPECT_NEAR(glm::length(m->normals[i]), 1, 1e-5f);
}

TEST(Mesh, ValidateNamesTheProblem) {
    Mesh m;
    m.name = "hand made";
    EXPECT_NE(m.Validate().find("no triangles"), std::string::npos);
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 3};
    m.RecalculateNormals();
    EXPECT_NE(m.Validate().find("index 3 is out of range"), std::string::npos);
    m.indices = {0, 1, 2};
    m.colors = {{}};
    EXPECT_NE(m.Validate().find("colours"), std::string::npos);
    m.colors.clear();
    EXPECT_EQ(m.Validate(), "");
    std::uint64_t v = m.version();
    m.Changed();
    EXPECT_GT(m.version(), v);
    EXPECT_EQ(m.bounds().max, Vec3(1, 1, 0));
}

// ---- textures ----

TEST(ProceduralTexture, ShapesTheyPromise) {
    TextureRef dot = textures::SoftDot(32);
    EXPECT_GT(dot->GetPixel(16, 16).a, 0.95f);
    EXPECT_LT(dot->GetPixel(0, 0).a, 0.01f);
    EXPECT_LT(dot->GetPixel(0, 16).a, 0.05f);
    EXPECT_EQ(dot->wrapU, Texture::Wrap::Clamp);

    TextureRef grad = textures::Gradient({1, 0, 0, 1}, {0, 0, 1, 1}, 16);
    EXPECT_GT(grad->GetPixel(0, 0).r, 0.9f);
    EXPECT_GT(grad->GetPixel(0, 15).b, 0.9f);

    TextureRef check = textures::Checker({1, 1, 1, 1}, {0, 0, 0, 1}, 4, 64);
    EXPECT_EQ(check->GetPixel(0, 0).r, 1);
    EXPECT_EQ(check->GetPixel(16, 0).r, 0);
    EXPECT_EQ(check->GetPixel(16, 16).r, 1);

    // Sizes out of range are clamped, not trusted.
    EXPECT_EQ(textures::Checker({}, {}, 2, 0)->width(), 1);
    EXPECT_EQ(Texture(100000, -3).width(), 4096);
    EXPECT_EQ(Texture(100000, -3).height(), 1);
    // One with no painting is white, whichever way it is first read.
    EXPECT_EQ(Texture(3, 2).pixels(), std::vector<std::uint8_t>(24, 255));
    EXPECT_EQ(Texture(3, 2).GetPixel(2, 1), (Color{1, 1, 1, 1}));
    Texture edited(3, 2);
    edited.SetPixel(0, 0, {0, 0, 0, 1});
    EXPECT_EQ(edited.GetPixel(1, 0), (Color{1, 1, 1, 1}));
}

// The pictures are painted the first time anything reads or sets a pixel (a headless
// run never does), once, and an edit lands on the painted picture.
TEST(ProceduralTexture, IsPaintedOnceWhenFirstUsed) {
    int paints = 0;
    Texture t(2, 2);
    t.PaintOnFirstUse([&](Texture& x) {
        ++paints;
        x.SetPixel(0, 0, {1, 0, 0, 1});
    });
    EXPECT_FALSE(t.painted());
    EXPECT_EQ(paints, 0);
    t.SetPixel(1, 1, {0, 1, 0, 1});
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(t.GetPixel(0, 0).r, 1);
    EXPECT_EQ(t.GetPixel(1, 1).g, 1);
    EXPECT_EQ(t.pixels().size(), 16u);
    EXPECT_EQ(paints, 1);
    TextureRef noise = textures::SoftNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 64, 4, 5);
    EXPECT_FALSE(noise->painted());
    EXPECT_EQ(noise->pixels(), textures::SoftNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 64, 4, 5)->pixels());
    EXPECT_TRUE(noise->painted());
}

// A texture that scrolls or repeats must join up with itself at the seam.
TEST(ProceduralTexture, RepeatingOnesTileSeamlessly) {
    auto seam = [](const Texture& t) {  // mean jump across the u seam / mean jump inside
        double across = 0, inside = 0;
        for (int y = 0; y < t.height(); ++y) {
            Color a = t.GetPixel(t.width() - 1, y), b = t.GetPixel(0, y), c = t.GetPixel(1, y);
            across += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.a - b.a);
            inside += std::fabs(b.r - c.r) + std::fabs(b.g - c.g) + std::fabs(b.a - c.a);
        }
        return across / std::max(inside, 1e-6);
    };
    TextureRef ripples = textures::WaterRipples({0, 0.3f, 1, 1}, {1, 1, 1, 1});
    TextureRef noise = textures::SoftNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 64, 4);
    TextureRef stripes = textures::Stripes({1, 1, 1, 1}, {0, 0, 0, 1}, 3);
    EXPECT_LT(seam(*ripples), 2.5);
    EXPECT_LT(seam(*noise), 2.5);
    EXPECT_LT(seam(*stripes), 2.5);
    // The beam fades out at both edges across its width and is solid in its core.
    EXPECT_LT(ripples->GetPixel(10, 0).a, 0.1f);
    EXPECT_LT(ripples->GetPixel(10, ripples->height() - 1).a, 0.1f);
    EXPECT_GT(ripples->GetPixel(10, ripples->height() / 2).a, 0.7f);
}

// ---- materials and renderers ----

TEST(Material, SharedMaterialChangesEveryRendererAndOwnCopiesDoNot) {
    TestRuntime t;
    MaterialRef beam = Material::Make("beam", {1, 1, 1, 1}, Shading::Alpha);
    auto& a = t.scene().CreateObject("a").AddComponent<LineRenderer>();
    auto& b = t.scene().CreateObject("b").AddComponent<MeshRenderer>(meshes::Box(), beam);
    a.sharedMaterial = beam;
    beam->mainTextureOffset.x -= 0.25f;
    beam->mainTextureScale = {4, 1};
    EXPECT_EQ(a.sharedMaterial->mainTextureOffset.x, -0.25f);
    EXPECT_EQ(b.sharedMaterial->mainTextureScale, Vec2(4, 1));

    Material& own = b.material();
    own.color = {1, 0, 0, 1};
    EXPECT_EQ(&b.material(), &own);  // the copy is made once
    EXPECT_EQ(beam->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(own.mainTextureScale, Vec2(4, 1));  // copied from the shared one
    EXPECT_NE(b.sharedMaterial, a.sharedMaterial);
}

// ---- lighting ----

TEST(SceneLighting, AmbientFollowsTheSkyOnlyOnRefresh) {
    Runtime runtime;
    InstallRendering(runtime);
    runtime.RegisterScene("S", [](Scene&) {});
    runtime.LoadSceneNow("S");
    ASSERT_TRUE(runtime.scene().HasSystem<SceneLighting>());
    SceneLighting* l = &runtime.scene().System<SceneLighting>();
    EXPECT_EQ(&runtime.scene().System<SceneLighting>(), l);

    SkyGradient dusk;
    dusk.top = {0.5f, 0.2f, 0.4f, 1};
    dusk.horizon = {1.0f, 0.5f, 0.3f, 1};
    dusk.bottom = {0.2f, 0.1f, 0.1f, 1};
    AmbientLight before = l->ambient();
    l->skybox = Material::MakeSky("dusk", dusk);
    EXPECT_EQ(l->ambient().sky, before.sky);  // not until the environment is refreshed
    l->RefreshEnvironment();
    EXPECT_EQ(l->ambient().equator, dusk.horizon);
    EXPECT_GT(l->ambient().sky.r, l->ambient().sky.b);  // warm now
    EXPECT_LT(l->ambient().ground.r, l->ambient().equator.r);

    // A new scene starts from the default sky again.
    runtime.LoadSceneNow("S");
    EXPECT_NE(runtime.scene().System<SceneLighting>().ambient().equator, dusk.horizon);
}

TEST(SceneLighting, SunIsTheChosenOrFirstActiveDirectionalLight) {
    TestRuntime t;
    Scene& s = t.scene();
    SceneLighting& l = s.System<SceneLighting>();
    EXPECT_EQ(l.Sun(), nullptr);
    GameObject& first = s.CreateObject("first");
    first.SetEulerAngles({90, 0, 0});
    Light& a = first.AddComponent<Light>();
    Light& b = s.CreateObject("second").AddComponent<Light>();
    EXPECT_EQ(l.Sun(), &a);
    EXPECT_NEAR(glm::distance(a.direction(), Vec3(0, -1, 0)), 0, 1e-5f);  // forward, turned down
    l.sun = &b;
    EXPECT_EQ(l.Sun(), &b);
    b.gameObject().SetActive(false);
    EXPECT_EQ(l.Sun(), &a);

    EXPECT_EQ(l.GroundHeightBelow({0, 5, 0}), 0);
    l.groundProbe = [](Vec3 p) -> std::optional<float> {
        if (p.x > 0) return 0.6f;
        return std::nullopt;
    };
    EXPECT_EQ(l.GroundHeightBelow({1, 5, 0}), 0.6f);
    EXPECT_EQ(l.GroundHeightBelow({-1, 5, 0}), 0.0f);
}

// ---- particles ----

struct ParticleFixture : ::testing::Test {
    TestRuntime t;
    GameObject& object = t.scene().CreateObject("fx");
    ParticleSystem& ps = object.AddComponent<ParticleSystem>();
    ParticleFixture() {
        ps.playOnAwake = false;
        ps.Stop(false);
        ps.rateOverTime = 0;
        ps.startLifetime = {10, 10};
    }
};

// Particles only show: in a run with nothing to show them to they are not made, and a
// backend that shows them (a window, or a test looking on) has them made frame by frame.
TEST_F(ParticleFixture, AreMadeOnlyWhenSomethingShowsThem) {
    ps.rateOverTime = 30;
    ps.Play();
    t.runtime.SetBackend(std::make_unique<HeadlessBackend>());
    t.Frames(30);
    EXPECT_EQ(ps.particleCount(), 0);
    struct Showing : HeadlessBackend {
        bool Shows() const override { return true; }
    };
    t.runtime.SetBackend(std::make_unique<Showing>());
    t.Frames(30);
    EXPECT_GT(ps.particleCount(), 10);
}

TEST_F(ParticleFixture, RateAndBurstsEmitOnSchedule) {
    // Steps that are exact in binary, so that the cycle ends exactly on 1 second.
    ps.rateOverTime = 8;
    ps.duration = 1;
    ps.bursts = {{0, 5}, {0.5f, 3}};
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    for (int i = 0; i < 8; ++i) ps.Simulate(0.125f);
    EXPECT_EQ(ps.particleCount(), 8 + 5 + 3);
    // The next cycle fires its bursts again.
    ps.Simulate(0.0625f);
    EXPECT_EQ(ps.particleCount(), 16 + 5);
    // One long step fires every burst it passes: the rest of this cycle (3), a whole
    // cycle (5 + 3) and the start of the one after (5).
    ps.rateOverTime = 0;
    ps.Simulate(2.0f);
    EXPECT_EQ(ps.particleCount(), 21 + 3 + 8 + 5);
}

TEST_F(ParticleFixture, OneShotEndsAndRunsItsStopAction) {
    ps.looping = false;
    ps.duration = 0.5f;
    ps.bursts = {{0, 4}};
    ps.startLifetime = {0.3f, 0.3f};
    ps.stopAction = ParticleSystem::StopAction::Disable;
    ps.Play();
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), 4);
    ps.Simulate(0.25f);  // the particles are gone, but the cycle is not over
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_TRUE(object.activeSelf());
    ps.Simulate(0.2f);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(object.activeSelf());  // back to a pool, say

    // Activating it again with play-on-awake plays it from the start.
    ps.playOnAwake = true;
    object.SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    ps.Simulate(0.01f);
    EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(ParticleFixture, StopEndsEmissionAndLetsParticlesFade) {
    ps.rateOverTime = 20;
    ps.startLifetime = {0.5f, 0.5f};
    ps.stopAction = ParticleSystem::StopAction::Destroy;
    ps.Play();
    ps.Simulate(0.25f);
    int alive = ps.particleCount();
    EXPECT_EQ(alive, 5);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), alive);  // no new ones, old ones still there
    EXPECT_FALSE(object.destroyed());
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(object.destroyed());
}

TEST_F(ParticleFixture, PlayWithChildrenAndTheParticleCap) {
    GameObject& child = t.scene().CreateObject("child", &object);
    auto& inner = child.AddComponent<ParticleSystem>();
    inner.playOnAwake = false;
    inner.Stop(false);
    ps.Play(true);
    EXPECT_TRUE(inner.isPlaying());
    ps.Stop(true);
    EXPECT_FALSE(inner.isPlaying());
    ps.Play(false);
    EXPECT_FALSE(inner.isPlaying());

    ps.maxParticles = 7;
    ps.Emit(20);
    EXPECT_EQ(ps.particleCount(), 7);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleFixture, SimulationSpaceAndScale) {
    ps.shape = ParticleSystem::Shape::Cone;
    ps.angle = 0;
    ps.radius = 0;
    ps.startSpeed = {2, 2};
    ps.startSize = {0.5f, 0.5f};
    object.SetPosition({10, 0, 0});
    object.SetLocalScale(Vec3(3));

    auto firstQuad = [&] {
        std::vector<ParticleQuad> q;
        ps.CollectQuads(object.localToWorld(), q);
        return q.at(0);
    };
    // Local: particles move with the object and scale with it.
    ps.simulationSpace = ParticleSystem::Space::Local;
    ps.Emit(1);
    ps.Simulate(0.5f);
    EXPECT_NEAR(glm::distance(firstQuad().position, Vec3(10, 0, 3)), 0, 1e-4f);  // 1 local unit along z, times 3
    EXPECT_NEAR(firstQuad().size, 1.5f, 1e-5f);
    object.SetPosition({20, 0, 0});
    EXPECT_NEAR(firstQuad().position.x, 20, 1e-4f);
    ps.Clear();

    // World: particles stay where they were emitted.
    ps.simulationSpace = ParticleSystem::Space::World;
    ps.Emit(1);
    ps.Simulate(0.5f);
    EXPECT_NEAR(glm::distance(firstQuad().position, Vec3(20, 0, 3)), 0, 1e-4f);  // speed scales too
    object.SetPosition({30, 0, 0});
    EXPECT_NEAR(firstQuad().position.x, 20, 1e-4f);
    EXPECT_NEAR(firstQuad().size, 1.5f, 1e-5f);
}

TEST_F(ParticleFixture, GravityPullsDownWhicheverWayTheEmitterFaces) {
    ps.angle = 0;
    ps.radius = 0;
    ps.startSpeed = {0, 0};
    ps.gravity = 1;
    object.SetEulerAngles({0, 0, 180});  // upside down
    ps.Emit(1);
    for (int i = 0; i < 10; ++i) ps.Simulate(0.1f);
    std::vector<ParticleQuad> q;
    ps.CollectQuads(object.localToWorld(), q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_LT(q[0].position.y, -3.0f);  // about g t^2 / 2 = 4.9 after a second
    EXPECT_NEAR(q[0].position.x, 0, 1e-3f);
}

TEST_F(ParticleFixture, ColourAndSizeOverLifetime) {
    ps.startLifetime = {2, 2};
    ps.startColor = ps.startColor2 = {1, 1, 1, 1};
    ps.colorOverLifetime = {{0, {1, 0, 0, 0}}, {0.5f, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
    ps.endSize = 0;
    ps.startSize = {2, 2};
    ps.Emit(1);
    ps.Simulate(0.5f);  // a quarter of its life
    const auto& p = ps.particles().at(0);
    EXPECT_NEAR(ps.ColorOf(p).a, 0.5f, 1e-4f);
    EXPECT_NEAR(ps.SizeOf(p), 1.5f, 1e-4f);
    ps.Simulate(1.0f);  // three quarters
    Color c = ps.ColorOf(ps.particles().at(0));
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
}

TEST(Particles, SimulatedInTheFrameLoopAndRepeatable) {
    auto run = [] {
        TestRuntime t([](Scene& s) {
            auto& ps = s.CreateObject("fx").AddComponent<ParticleSystem>();
            ps.rateOverTime = 30;
            ps.shape = ParticleSystem::Shape::Sphere;
        });
        t.Frames(30);
        auto* ps = t.scene().FindObjectOfType<ParticleSystem>();
        std::vector<ParticleQuad> q;
        ps->CollectQuads(ps->gameObject().localToWorld(), q);
        return q;
    };
    std::vector<ParticleQuad> a = run(), b = run();
    ASSERT_EQ(a.size(), 15u);  // playing on its own from the first frame, half a second
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

// A system's random numbers follow from its name and the order it was made in, however
// late it first emits: one left unshown while more is made (as a headless run leaves
// every system) makes the same particles as one that emits at once.
TEST(Particles, DrawTheSameNumbersHoweverLateTheyFirstEmit) {
    auto burst = [](int laterComponents) {
        TestRuntime t;
        t.runtime.SetBackend(std::make_unique<HeadlessBackend>());
        auto& ps = t.scene().CreateObject("fx").AddComponent<ParticleSystem>();
        ps.shape = ParticleSystem::Shape::Sphere;
        ps.playOnAwake = false;
        for (int i = 0; i < laterComponents; ++i) {
            t.scene().CreateObject("more").AddComponent<ParticleSystem>();
            t.Frames(1);
        }
        ps.Emit(6);
        return ps.particles();
    };
    const auto first = burst(0), late = burst(20);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(late.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(late[i].position, first[i].position);
        EXPECT_EQ(late[i].velocity, first[i].velocity);
        EXPECT_EQ(late[i].lifetime, first[i].lifetime);
        EXPECT_EQ(late[i].size, first[i].size);
    }
    // A system's own name and place make its numbers: not those of another.
    TestRuntime t;
    auto& a = t.scene().CreateObject("fx").AddComponent<ParticleSystem>();
    auto& b = t.scene().CreateObject("fx").AddComponent<ParticleSystem>();
    a.Emit(1);
    b.Emit(1);
    EXPECT_NE(a.particles()[0].velocity, b.particles()[0].velocity);
}

// ---- lines ----

TEST(LineRenderer, StripFacesTheEyeAtItsWidth) {
    TestRuntime t;
    GameObject& o = t.scene().CreateObject("beam");
    auto& line = o.AddComponent<LineRenderer>();
    line.points = {{0, 0, 0}, {0, 0, 4}, {0, 0, 10}};
    line.widthMultiplier = 0.5f;
    line.startWidth = 2;
    line.endWidth = 4;
    std::vector<StripVertex> v;
    const Vec3 eye{0, 10, 5};
    line.BuildStrip(eye, o.localToWorld(), v);
    ASSERT_EQ(v.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        Vec3 across = v[2 * i + 1].position - v[2 * i].position;
        Vec3 centre = (v[2 * i + 1].position + v[2 * i].position) * 0.5f;
        EXPECT_NEAR(glm::dot(across, eye - centre), 0, 1e-4f);  // turned to face the eye
        EXPECT_NEAR(across.z, 0, 1e-5f);                        // and across the line
    }
    EXPECT_NEAR(glm::length(v[1].position - v[0].position), 1, 1e-5f);  // 0.5 * 2
    EXPECT_NEAR(glm::length(v[5].position - v[4].position), 2, 1e-5f);  // 0.5 * 4
    EXPECT_NEAR(v[2].uv.x, 0.4f, 1e-5f);  // stretched: u is the share of the length
    EXPECT_EQ(v[4].uv.x, 1);
    EXPECT_EQ(v[0].uv.y, 0);
    EXPECT_EQ(v[1].uv.y, 1);

    line.textureMode = LineRenderer::TextureMode::Tile;
    line.useWorldSpace = false;
    o.SetPosition({5, 0, 0});
    line.BuildStrip(eye, o.localToWorld(), v);
    EXPECT_NEAR(v[2].uv.x, 4, 1e-5f);  // world units
    EXPECT_NEAR((v[0].position.x + v[1].position.x) / 2, 5, 1e-4f);

    line.SetPositionCount(1);
    line.BuildStrip(eye, o.localToWorld(), v);
    EXPECT_TRUE(v.empty());
}

// ---- draw lists ----

struct ListFixture : ::testing::Test {
    TestRuntime t;
    Scene& s = t.scene();
    Camera* cam = nullptr;
    RenderList list;
    ListFixture() {
        GameObject& c = s.CreateObject("cam");
        c.SetPosition({0, 2, -10});
        cam = &c.AddComponent<Camera>();
    }
    MeshRenderer& Add(MeshRef mesh, MaterialRef mat, Vec3 at) {
        GameObject& o = s.CreateObject("m");
        o.SetPosition(at);
        return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    }
    void Build(float interpolation = 0) {
        list.Gather(s, interpolation);
        list.Build(MakeCameraView(*cam, 540, 1170));
    }
};

TEST_F(ListFixture, RepeatedMeshesShareInstancedBatches) {
    MeshRef meshes[] = {meshes::Box(), meshes::Sphere()};
    MaterialRef mats[] = {Material::Make("a", {1, 0, 0, 1}), Material::Make("b", {0, 1, 0, 1})};
    for (int i = 0; i < 200; ++i)
        Add(meshes[i % 2], mats[(i / 2) % 2], {float(i % 10) * 0.3f - 1.5f, 0, float(i / 10)});
    Build();
    ASSERT_EQ(list.opaque.size(), 4u);
    std::size_t total = 0;
    for (const MeshBatch& b : list.opaque) {
        total += b.count;
        for (std::size_t i = b.first + 1; i < b.first + b.count; ++i)  // each batch near to far
            EXPECT_LE(list.instances[i - 1][3].z, list.instances[i][3].z);
    }
    EXPECT_EQ(total, 200u);
    EXPECT_EQ(list.instances.size(), 200u);
    EXPECT_EQ(list.culled, 0);
}

TEST_F(ListFixture, OnlyShownMeshesInViewAreDrawn) {
    MeshRef box = meshes::Box();
    MaterialRef m = Material::Make("m", {});
    Add(box, m, {0, 0, 0});
    Add(box, m, {0, 0, -30}).visible = false;  // behind the camera as well
    Add(box, m, {0, 0, 5}).SetEnabled(false);
    Add(box, m, {0, 0, 6}).gameObject().SetActive(false);
    Add(box, m, {0, 0, -20});  // behind the camera
    Add(box, nullptr, {0, 0, 7});    // no material: drawn with the default
    Add(nullptr, m, {0, 0, 8});      // no mesh: nothing to draw
    Build();
    std::size_t drawn = 0;
    for (const MeshBatch& b : list.opaque) drawn += b.count;
    EXPECT_EQ(drawn, 2u);
    EXPECT_EQ(list.culled, 1);
}

TEST_F(ListFixture, SeeThroughFarToNearAndBackdropsLast) {
    MaterialRef glass = Material::Make("glass", {1, 1, 1, 0.5f}, Shading::Alpha);
    MaterialRef solid = Material::Make("solid", {});
    MeshRef box = meshes::Box();
    Add(box, glass, {0, 0, 2});
    Add(box, glass, {0, 0, 20});
    Add(box, glass, {0, 0, 8});
    Add(meshes::Plane({500, 500}), solid, {0, 0, 0});  // the ground
    Add(meshes::Sphere(), solid, {0, 0, 30});
    Build();
    // One run of three (same mesh and material), far to near.
    ASSERT_EQ(list.transparent.size(), 1u);
    const MeshBatch& run = list.transparent[0];
    ASSERT_EQ(run.count, 3u);
    EXPECT_EQ(list.instances[run.first][3].z, 20);
    EXPECT_EQ(list.instances[run.first + 1][3].z, 8);
    EXPECT_EQ(list.instances[run.first + 2][3].z, 2);
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_TRUE(list.opaque.back().large);  // the ground after the far sphere
    EXPECT_EQ(list.opaque.back().mesh->name, "plane");
}

TEST_F(ListFixture, BlobShadowsSitOnTheGroundAndFadeWithHeight) {
    SceneLighting& l = s.System<SceneLighting>();
    l.shadowFadeHeight = 4;
    l.groundProbe = [](Vec3 p) -> std::optional<float> {
        if (p.z > 5) return 1.0f;  // a raised path over there
        return std::nullopt;
    };
    MeshRef box = meshes::Box({1, 1, 1});
    MaterialRef m = Material::Make("m", {});
    Add(box, m, {0, 0.5f, 0}).castsShadow = true;  // standing on the ground
    Add(box, m, {-1, 2.5f, 0}).castsShadow = true;  // 2 above it
    Add(box, m, {1, 1.5f, 8}).castsShadow = true;  // standing on the raised path
    Add(box, m, {0.5f, 10, 2}).castsShadow = true;  // too high for a shadow
    Add(box, m, {-1, 0.5f, 3});                     // casts none
    Build();
    ASSERT_EQ(list.shadows.size(), 3u);
    const ShadowBlob &ground = list.shadows[0], &raised = list.shadows[1], &path = list.shadows[2];
    EXPECT_EQ(ground.centre, Vec3(0, 0, 0));
    EXPECT_NEAR(ground.alpha, l.shadowStrength, 1e-5f);
    EXPECT_NEAR(raised.alpha, l.shadowStrength * 0.5f, 1e-5f);
    EXPECT_GT(raised.radius, ground.radius);  // softer and wider from higher up
    EXPECT_EQ(path.centre, Vec3(1, 1, 8));
    EXPECT_NEAR(path.alpha, l.shadowStrength, 1e-5f);
}

TEST_F(ListFixture, DrawsInterpolatedPoses) {
    struct Halfway : PoseSource {
        void DrawPose(float t, Vec3& p, Quat&) const override { p = Vec3(0, 0, 10) * t; }
    } pose;
    MeshRenderer& r = Add(meshes::Box(), Material::Make("m", {}), {0, 0, 0});
    r.gameObject().SetPoseSource(&pose);
    Build(0.25f);
    ASSERT_EQ(list.instances.size(), 1u);
    EXPECT_NEAR(list.instances[0][3].z, 2.5f, 1e-5f);
    r.gameObject().SetPoseSource(nullptr);
}

TEST_F(ListFixture, ABrokenMeshIsReportedOnceAndSkipped) {
    LogCapture logs;
    auto bad = std::make_shared<Mesh>();
    bad->name = "broken";
    bad->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bad->indices = {0, 1, 7};
    Add(bad, Material::Make("m", {}), {0, 0, 0});
    Add(meshes::Box(), Material::Make("m", {}), {0, 0, 1});
    Build();
    Build();
    EXPECT_EQ(list.opaque.size(), 1u);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("\"broken\""), std::string::npos);
    // Mended, it is drawn.
    bad->indices = {0, 1, 2};
    bad->RecalculateNormals();
    bad->Changed();
    Build();
    EXPECT_EQ(list.opaque.size(), 2u);
}

TEST_F(ListFixture, ParticlesBatchedByMaterialAlphaFarToNear) {
    MaterialRef soft = Material::Make("soft", {}, Shading::Alpha, textures::SoftDot());
    for (float z : {2.0f, 12.0f, 6.0f}) {
        GameObject& o = s.CreateObject("fx");
        o.SetPosition({0, 0, z});
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.material = soft;
        ps.startSpeed = {0, 0};
        ps.radius = 0;
        ps.Emit(2);
    }
    GameObject& glow = s.CreateObject("glow");
    glow.AddComponent<ParticleSystem>().Emit(3);  // default additive material
    Build();
    ASSERT_EQ(list.particles.size(), 2u);
    const QuadBatch& alpha = list.particles[0].material == soft.get() ? list.particles[0] : list.particles[1];
    ASSERT_EQ(alpha.count, 6u);
    for (std::size_t i = alpha.first + 1; i < alpha.first + alpha.count; ++i)
        EXPECT_GE(list.quads[i - 1].position.z, list.quads[i].position.z);
    EXPECT_EQ(list.quads.size(), 9u);
}

TEST(CameraView, ViewportsInGlPixelsAndDepthOrder) {
    TestRuntime t;
    Scene& s = t.scene();
    auto& preview = s.CreateObject("preview").AddComponent<Camera>();
    preview.depth = 1;
    preview.viewport = {0.5f, 0.75f, 0.5f, 0.25f};
    auto& main = s.CreateObject("main").AddComponent<Camera>();
    auto& off = s.CreateObject("off").AddComponent<Camera>();
    off.SetEnabled(false);
    std::vector<Camera*> order = CamerasInOrder(s);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &main);
    EXPECT_EQ(order[1], &preview);
    CameraView v = MakeCameraView(preview, 540, 1200);
    EXPECT_EQ(v.x, 270);
    EXPECT_EQ(v.y, 900);  // GL counts rows from the bottom
    EXPECT_EQ(v.width, 270);
    EXPECT_EQ(v.height, 300);
}

}  // namespace
}  // namespace rw
