// The window backend and GL renderer, drawing offscreen through SDL's offscreen
// video driver (EGL on Mesa's llvmpipe), checked by reading the pixels back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <stb/stb_image.h>

#include "showcase/render_demo.h"
#include "backends/shaders.h"
#include "backends/window_backend.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/light.h"
#include "platform/render/particles.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "support/gl_driver.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

constexpr int kW = 180, kH = 390;  // a small portrait screen keeps the tests quick

struct Rgb8 {
    int r, g, b;
};

struct Frame {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    Rgb8 At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Rgb8 At(Vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    std::size_t DistinctColours() const {
        std::set<int> seen;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert((rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | (rgb[i + 2] >> 3));
        return seen.size();
    }
};

bool Reddish(Rgb8 c) { return c.r > c.g + 40 && c.r > c.b + 40; }
bool Bluish(Rgb8 c) { return c.b > c.r + 20; }
bool Near(Rgb8 c, Color want, int tolerance = 12) {
    return std::abs(c.r - want.r * 255) <= tolerance && std::abs(c.g - want.g * 255) <= tolerance &&
           std::abs(c.b - want.b * 255) <= tolerance;
}

// Records pause and focus callbacks.
struct AppEvents : Component {
    std::vector<std::string> seen;
    void OnPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

class GlTest : public ::testing::Test {
protected:
    Runtime runtime;
    WindowBackend* window = nullptr;
    Camera* camera = nullptr;
    int samples = 1;
    float renderScale = 1;

    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.msaaSamples = samples;
        ws.renderScale = renderScale;
        auto w = WindowBackend::Create(ws);
        if (!w) GTEST_SKIP() << "no GL ES 3.0 offscreen: " << w.error;
        test::PinGlDriver();
        window = w.object.get();
        runtime.SetBackend(std::move(w.object));
        runtime.pacing() = {-1, 0};
        InstallRendering(runtime);
    }
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

    // A camera 8 back and 3 up, looking at the origin, and a sun.
    void Stage(Scene& s) {
        GameObject& c = s.CreateObject("Main Camera");
        c.SetTag(Camera::MAIN_CAMERA_TAG);
        c.SetPosition({0, 3, -8});
        c.LookAt({0, 0.5f, 0});
        camera = &c.AddComponent<Camera>();
        GameObject& sun = s.CreateObject("Sun");
        sun.SetEulerAngles({50, 30, 0});
        sun.AddComponent<Light>();
    }
    void Load(std::function<void(Scene&)> build) {
        runtime.RegisterScene("T", [this, build](Scene& s) {
            Stage(s);
            build(s);
        });
        runtime.LoadSceneNow("T");
    }
    Frame Draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(test::kFrame);
        Frame f;
        EXPECT_TRUE(window->renderer().ReadLastFrame(f.rgb, f.w, f.h));
        return f;
    }
    Vec3 ScreenOf(Vec3 world) const { return camera->WorldToScreenPoint(world, kW, kH); }
    static MeshRenderer& Put(Scene& s, MeshRef mesh, MaterialRef mat, Vec3 at) {
        GameObject& o = s.CreateObject("m");
        o.SetPosition(at);
        return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    }
};

TEST_F(GlTest, MeshesStandInTheirOwnColoursUnderTheSky) {
    Load([](Scene& s) {
        Put(s, meshes::Plane({40, 40}), Material::Make("ground", {0.4f, 0.8f, 0.3f, 1}), {0, 0, 0}).castsShadow = false;
        Put(s, meshes::Box(Vec3(1.5f)), Material::Make("red", {0.9f, 0.15f, 0.1f, 1}), {0, 0.75f, 0}).castsShadow = true;
        Put(s, meshes::Sphere(0.6f), Material::Make("blue", {0.15f, 0.3f, 0.95f, 1}), {-1.7f, 0.6f, 0});
        Put(s, meshes::Cylinder(0.5f, 1.6f), Material::Make("yellow", {0.95f, 0.85f, 0.1f, 1}), {1.7f, 0.8f, 0});
    });
    Frame f = Draw(2);
    ASSERT_EQ(f.w, kW);
    ASSERT_EQ(f.h, kH);
    EXPECT_TRUE(Reddish(f.At(ScreenOf({0, 0.75f, 0}))));
    Rgb8 blue = f.At(ScreenOf({-1.7f, 0.6f, 0}));
    EXPECT_TRUE(blue.b > blue.r + 40 && blue.b > blue.g + 20);
    Rgb8 yellow = f.At(ScreenOf({1.7f, 0.8f, 0}));
    EXPECT_TRUE(yellow.r > yellow.b + 60 && yellow.g > yellow.b + 60);
    Rgb8 grass = f.At(ScreenOf({0, 0, -4}));
    EXPECT_TRUE(grass.g > grass.r && grass.g > grass.b);
    EXPECT_TRUE(Bluish(f.At(kW / 2, 2)));  // the top row is sky: the image is not upside down
    EXPECT_GT(f.DistinctColours(), 40u);
    const RenderStats& st = window->renderer().stats();
    EXPECT_EQ(st.cameras, 1);
    EXPECT_EQ(st.shadows, 1);
    EXPECT_EQ(st.meshes, 4);
}

TEST_F(GlTest, AFrameDrawnStraightIntoTheWindowIsTheOneItsTargetHolds) {
    // Depth decides what is seen: the box hides part of the sphere behind it.
    Load([](Scene& s) {
        Put(s, meshes::Plane({40, 40}), Material::Make("ground", {0.4f, 0.8f, 0.3f, 1}), {0, 0, 0});
        Put(s, meshes::Box(Vec3(1.5f)), Material::Make("red", {0.9f, 0.15f, 0.1f, 1}), {0, 0.75f, -1});
        Put(s, meshes::Sphere(1.2f), Material::Make("blue", {0.15f, 0.3f, 0.95f, 1}), {0.6f, 1.2f, 2});
    });
    const Frame target = Draw(2);
    window->renderer().DrawIntoWindow(true);
    const Frame inWindow = Draw(2);
    ASSERT_EQ(inWindow.w, target.w);
    ASSERT_EQ(inWindow.h, target.h);
    // The window's rows may be stored the other way up, which can move an edge pixel.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < target.rgb.size(); i += 3)
        differ += std::abs(target.rgb[i] - inWindow.rgb[i]) + std::abs(target.rgb[i + 1] - inWindow.rgb[i + 1]) +
                      std::abs(target.rgb[i + 2] - inWindow.rgb[i + 2]) >
                  6;
    EXPECT_LT(differ, target.rgb.size() / 3 / 500) << "pixels that differ";
    EXPECT_TRUE(Reddish(inWindow.At(ScreenOf({0, 0.75f, -1}))));
}

TEST_F(GlTest, OnlyOutsideFacesAreDrawn) {
    // From inside a closed box every face is a back face: the sky shows through.
    Load([](Scene& s) { Put(s, meshes::Box(Vec3(30)), Material::Make("room", {1, 0, 0, 1}), {0, 0, 0}); });
    Frame inside = Draw();
    EXPECT_FALSE(Reddish(inside.At(kW / 2, kH / 2)));
    // Double-sided, the same box hides the sky.
    runtime.scene().FindObjectOfType<MeshRenderer>()->sharedMaterial->doubleSided = true;
    EXPECT_TRUE(Reddish(Draw().At(kW / 2, kH / 2)));
}

TEST_F(GlTest, RepeatedMeshesDrawInstanced) {
    Load([](Scene& s) {
        MeshRef kinds[] = {meshes::Box(Vec3(0.4f)), meshes::Sphere(0.25f)};
        MaterialRef mats[] = {Material::Make("a", {1, 0.5f, 0.2f, 1}), Material::Make("b", {0.2f, 0.6f, 1, 1})};
        for (int i = 0; i < 200; ++i)
            Put(s, kinds[i % 2], mats[(i / 2) % 2], {(i % 10) * 0.5f - 2.25f, 0.3f, (i / 10) * 0.6f}).castsShadow = i % 3 == 0;
    });
    Frame f = Draw();
    const RenderStats& st = window->renderer().stats();
    EXPECT_EQ(st.meshes + st.culled, 200);
    EXPECT_GT(st.meshes, 150);
    EXPECT_LE(st.drawCalls, 4 + 1 + 1);  // four batches, the sky, one draw of every shadow
    EXPECT_GT(f.DistinctColours(), 30u);
}

TEST_F(GlTest, FogSwallowsTheDistance) {
    Load([](Scene& s) {
        SceneLighting& l = s.System<SceneLighting>();
        l.fogColor = {0.9f, 0.6f, 0.9f, 1};
        l.fogStart = 5;
        l.fogEnd = 40;
        MaterialRef red = Material::Make("red", {1, 0, 0, 1}, Shading::Unlit);
        Put(s, meshes::Box(Vec3(1)), red, {0, 1, 0});
        Put(s, meshes::Box(Vec3(12)), red, {0, 10, 80});  // well past the fog's end
    });
    Frame f = Draw();
    EXPECT_TRUE(Reddish(f.At(ScreenOf({0, 1, 0}))));
    EXPECT_TRUE(Near(f.At(ScreenOf({0, 10, 80})), {0.9f, 0.6f, 0.9f, 1}, 4));
}

// A main view and a preview in the top right quarter of the width that only sees a red box.
class TwoCameras : public GlTest {
protected:
    void DrawAndCheck() {
        Load([](Scene& s) {
            Put(s, meshes::Plane({40, 40}), Material::Make("ground", {0.4f, 0.8f, 0.3f, 1}), {0, 0, 0});
            GameObject& c = s.CreateObject("Preview");
            c.SetPosition({500, 5, 0});
            c.LookAt({500, 0, 10});
            Camera& preview = c.AddComponent<Camera>();
            preview.depth = 1;
            preview.viewport = {0.5f, 0.75f, 0.5f, 0.25f};  // top right quarter of the width
            preview.clearsToSky = false;
            preview.clearColor = {1, 0, 1, 1};
            // A red box only the preview sees.
            Put(s, meshes::Box(Vec3(2)), Material::Make("red", {1, 0, 0, 1}, Shading::Unlit), {500, 1, 10});
        });
        Frame f = Draw();
        EXPECT_EQ(window->renderer().stats().cameras, 2);
        EXPECT_TRUE(Near(f.At(kW - 3, 3), {1, 0, 1, 1}, 2));        // the preview's clear colour, top right
        EXPECT_TRUE(Bluish(f.At(3, 3)));                            // the main sky, top left
        EXPECT_FALSE(Near(f.At(kW - 3, kH / 4 + 6), {1, 0, 1, 1}, 40));  // just below the preview
        Camera& preview = *runtime.scene().Find("Preview")->GetComponent<Camera>();
        EXPECT_TRUE(Reddish(f.At(preview.WorldToScreenPoint({500, 1, 10}, kW, kH))));
    }
};

TEST_F(TwoCameras, SecondCameraDrawsIntoItsViewportAfterTheFirst) { DrawAndCheck(); }

// Multisampled and at half the resolution: each camera's scene resolved and stretched
// into its own viewport.
class TwoCamerasScaled : public TwoCameras {
protected:
    TwoCamerasScaled() {
        samples = 4;
        renderScale = 0.5f;
    }
};

TEST_F(TwoCamerasScaled, EachCameraIsStretchedIntoItsOwnViewport) {
    ASSERT_EQ(window->renderer().renderScale(), 0.5f);
    DrawAndCheck();
}

TEST_F(GlTest, TheBeamsTextureScrollsWithItsMaterial) {
    MaterialRef stripes = Material::Make("stripes", {}, Shading::Unlit, textures::Stripes({1, 1, 1, 1}, {0, 0, 0.6f, 1}, 1, 0.1f));
    Load([&](Scene& s) {
        auto& line = s.CreateObject("Beam").AddComponent<LineRenderer>();
        line.sharedMaterial = stripes;
        line.points = {{-3, 1, 0}, {3, 1, 0}};
        line.widthMultiplier = 1.5f;
    });
    Vec3 quarter = ScreenOf({-1.5f, 1, 0});  // a quarter of the way along: the middle of a stripe
    Rgb8 before = Draw().At(quarter);
    stripes->mainTextureOffset.x -= 0.5f;  // half a repeat along the beam
    Rgb8 after = Draw().At(quarter);
    EXPECT_GT(std::abs(before.r - after.r) + std::abs(before.g - after.g), 200);
}

// A fine checker repeated across the ground is drawn from its smaller levels: grey,
// not the black of a texture without them, nor the speckle of the full-size one.
// A program linked once is taken from its file after that, and works as the one made
// from the sources; a file that is damaged, or that holds other sources, is not used
// and is made again.
TEST_F(GlTest, ProgramsComeFromTheCacheOnceLinked) {
    const std::filesystem::path folder = ::testing::TempDir() + "rw-programs-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    gl::UseProgramCache(folder);
    struct Restore {
        ~Restore() { gl::UseProgramCache({}); }
    } restore;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "the driver keeps no program binaries";

    auto build = [](const char* vertex = gl::kSkyVertex) {
        std::string error;
        GLuint p = gl::BuildProgram("sky", vertex, gl::kSkyFragment, error);
        EXPECT_NE(p, 0u) << error;
        return p;
    };
    auto uniforms = [](GLuint p) {
        std::vector<GLint> at;
        for (const char* u : {"uInvViewProj", "uTop", "uHorizon", "uBottom", "uShape", "uSun", "uToSun", "uSunColor", "uHaze"})
            at.push_back(glGetUniformLocation(p, u));
        return at;
    };
    auto counts = [] { return gl::ProgramCacheCounted(); };
    const gl::ProgramCacheCounts before = counts();
    const GLuint made = build();
    EXPECT_EQ(counts().stored, before.stored + 1);
    EXPECT_EQ(counts().loaded, before.loaded);
    const GLuint loaded = build();
    EXPECT_EQ(counts().loaded, before.loaded + 1);
    const std::vector<GLint> at = uniforms(loaded);
    EXPECT_EQ(at, uniforms(made));
    EXPECT_EQ(std::count(at.begin(), at.end(), -1), 0);
    GLint valid = 0;
    glValidateProgram(loaded);
    glGetProgramiv(loaded, GL_VALIDATE_STATUS, &valid);
    EXPECT_EQ(valid, GL_TRUE);

    // Another vertex shader is another file; it does not take the sky's.
    const std::string other = std::string(gl::kSkyVertex) + "// another\n";
    build(other.c_str());
    EXPECT_EQ(counts().loaded, before.loaded + 1);
    EXPECT_EQ(counts().stored, before.stored + 2);

    // Every file damaged: the sources they were made from, then the driver's binary
    // (its format too, which the driver answers with an error of its own).
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);
    for (std::size_t at : {std::size_t{40}, std::size_t{0}, std::size_t{1}}) {
        for (const auto& f : files) {
            std::string data;
            {
                std::ifstream in(f, std::ios::binary);
                data.assign(std::istreambuf_iterator<char>(in), {});
            }
            const std::size_t magic = std::strlen("rainwand program 1\n");
            std::uint64_t keyBytes = 0;
            std::memcpy(&keyBytes, data.data() + magic, sizeof keyBytes);
            // In the key, in the binary, or its format.
            const std::size_t i = at == 40 ? at : at == 0 ? data.size() - 64 : magic + 8 + keyBytes;
            const std::size_t n = at == 1 ? 4 : 16;
            for (std::size_t k = i; k < i + n && k < data.size(); ++k) data[k] = static_cast<char>(data[k] ^ 0x5a);
            std::ofstream(f, std::ios::binary | std::ios::trunc) << data;
        }
        const gl::ProgramCacheCounts was = counts();
        EXPECT_EQ(uniforms(build()), uniforms(made));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(counts().loaded, was.loaded);
        EXPECT_EQ(counts().stored, was.stored + 1);  // made again
    }
    EXPECT_NE(build(), 0u);
    std::filesystem::remove_all(folder);
}

TEST_F(GlTest, ASmoothTextureSeenFromAfarShowsItsMipmaps) {
    MaterialRef checker = Material::Make("checker", {1, 1, 1, 1}, Shading::Unlit, textures::Checker({0, 0, 0, 1}, {1, 1, 1, 1}, 64, 128));
    checker->mainTextureScale = {32, 32};
    Load([&](Scene& s) { Put(s, meshes::Plane({20, 20}), checker, {0, 0, 0}).castsShadow = false; });
    Frame f = Draw();
    const Vec3 centre = ScreenOf({0, 0, 0});
    for (int dx = -2; dx <= 2; ++dx) {
        Rgb8 c = f.At(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y));
        EXPECT_TRUE(c.r > 80 && c.r < 180 && std::abs(c.r - c.g) < 8 && std::abs(c.r - c.b) < 8) << c.r << " " << c.g << " " << c.b;
    }
}

// Each level is the rounded mean of the pixels it covers; a side of 1 stays 1, and an
// odd last row or column is left out.
TEST(Mipmaps, EachLevelIsTheMeanOfWhatItCovers) {
    struct Case {
        int w, h;
        std::vector<std::uint8_t> in;
        int wantW, wantH;
        std::vector<std::uint8_t> want;
    };
    auto grey = [](std::initializer_list<int> v) {
        std::vector<std::uint8_t> out;
        for (int x : v)
            for (int c = 0; c < 4; ++c) out.push_back(static_cast<std::uint8_t>(x));
        return out;
    };
    const Case cases[] = {
        {2, 2, grey({0, 255, 255, 255}), 1, 1, grey({191})},
        {4, 1, grey({10, 20, 200, 101}), 2, 1, grey({15, 151})},
        {1, 2, grey({0, 3}), 1, 1, grey({2})},
        {3, 3, grey({4, 8, 99, 12, 16, 99, 99, 99, 99}), 1, 1, grey({10})},
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        std::vector<std::uint8_t> out = gl::HalveRgba(c.in, w, h);
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        EXPECT_EQ(out, c.want) << c.w << "x" << c.h;
    }
}

TEST_F(GlTest, ParticlesGlowWhereTheyAre) {
    Load([](Scene& s) {
        GameObject& o = s.CreateObject("fx");
        o.SetPosition({0, 1, 0});
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.startSpeed = {0, 0};
        ps.radius = 0;
        ps.startSize = {2, 2};
        ps.startLifetime = {5, 5};
        ps.material = Material::Make("glow", {1, 0.2f, 0.1f, 1}, Shading::Additive, textures::SoftDot());
        ps.Emit(3);
    });
    Frame f = Draw();
    EXPECT_EQ(window->renderer().stats().particles, 3);
    Rgb8 c = f.At(ScreenOf({0, 1, 0}));
    EXPECT_GT(c.r, 240);  // added onto the sky
}

// Multisampled, so that the frame is resolved after the overlays have drawn.
class GlMsaaTest : public GlTest {
protected:
    GlMsaaTest() { samples = 4; }
};

TEST_F(GlMsaaTest, OverlaysAndCameraPassesRunAfterTheScene) {
    ASSERT_EQ(window->renderer().msaaSamples(), 4);
    Load([](Scene&) {});
    std::vector<std::pair<int, int>> overlaySizes;
    int cameraPasses = 0;
    GlRenderer& r = window->renderer();
    int overlay = r.AddOverlay([&](int w, int h) {
        overlaySizes.emplace_back(w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 10, 10);  // bottom left corner
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    r.AddCameraPass([&](const CameraView& v) {
        ++cameraPasses;
        EXPECT_EQ(v.camera, camera);
    });
    Frame f = Draw();
    ASSERT_EQ(overlaySizes.size(), 1u);
    EXPECT_EQ(overlaySizes[0], std::make_pair(kW, kH));
    EXPECT_EQ(cameraPasses, 1);
    EXPECT_TRUE(Near(f.At(2, kH - 3), {0, 1, 0, 1}, 2));  // in the screenshot too
    EXPECT_TRUE(Bluish(f.At(kW / 2, 3)));                 // and the scene all around it
    r.RemovePass(overlay);
    Draw();
    EXPECT_EQ(overlaySizes.size(), 1u);
    EXPECT_EQ(cameraPasses, 2);
}

TEST_F(GlTest, ScreenshotWritesTheLastFrameAsPng) {
    std::vector<std::string> errors;
    auto previous = log::SetSink([&](log::Level, std::string_view m) { errors.emplace_back(m); });
    log::SetEcho(false);
    const std::string path = (std::filesystem::temp_directory_path() / "rainwand_render_test.png").string();
    Load([](Scene& s) { Put(s, meshes::Box(Vec3(2)), Material::Make("red", {1, 0, 0, 1}), {0, 1, 0}); });
    EXPECT_FALSE(window->SaveScreenshot(path));  // nothing drawn yet
    EXPECT_EQ(errors.size(), 1u);
    Frame f = Draw();
    ASSERT_TRUE(window->SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_TRUE(std::equal(f.rgb.begin(), f.rgb.end(), png));
    stbi_image_free(png);
    std::filesystem::remove(path);
    EXPECT_FALSE(window->SaveScreenshot("/nonexistent-folder/x.png"));
    EXPECT_EQ(errors.size(), 2u);
    log::SetSink(previous);
    log::SetEcho(true);
}

TEST_F(GlTest, WindowEventsReachTheRuntimeAndTheRestTheSink) {
    Load([](Scene& s) { s.CreateObject("app").AddComponent<AppEvents>(); });
    std::vector<Uint32> sunk;
    window->eventSink = [&](const SDL_Event& e) { sunk.push_back(e.type); };
    auto push = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the window said on opening
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT_MINIMIZED);  // said twice, paused once
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    runtime.Frame(test::kFrame);
    auto* app = runtime.scene().FindObjectOfType<AppEvents>();
    EXPECT_EQ(app->seen, (std::vector<std::string>{"blur", "pause"}));
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_EQ(sunk[0], static_cast<Uint32>(SDL_KEYDOWN));

    push(SDL_WINDOWEVENT_RESTORED);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    runtime.Frame(test::kFrame);
    EXPECT_EQ(app->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(runtime.quitRequested());
    push(SDL_WINDOWEVENT_CLOSE);
    runtime.Frame(test::kFrame);
    EXPECT_TRUE(runtime.quitRequested());
}

TEST_F(GlTest, ResizingChangesTheScreenAndTheFrame) {
    Load([](Scene&) {});
    SDL_SetWindowSize(window->window(), 200, 300);
    Frame f = Draw();
    EXPECT_EQ(runtime.screen().width, 200);
    EXPECT_EQ(runtime.screen().height, 300);
    EXPECT_EQ(f.w, 200);
    EXPECT_EQ(f.h, 300);
}

TEST_F(GlTest, PacingWaitsForTheTargetRateWithoutVsync) {
    // On a clock of the test's own: a sleep overshoots a little, a yield passes a tick.
    double t = 100;
    int sleeps = 0, yields = 0;
    window->pacingClock = {[&] { return t; }, [&](double s) { ++sleeps, t += s + 0.0004; }, [&] { ++yields, t += 0.0001; }};
    auto waited = [&](const FramePacing& pacing, double frameStart) {
        t = 100;
        sleeps = yields = 0;
        window->Pace(pacing, frameStart);
        return t - 100;
    };
    // 50 frames a second: to the end of the frame's 20 ms, a sleep for most of it and
    // yields for the rest, and no further than one tick past it.
    EXPECT_GE(waited({50, 0}, 100), 0.02);
    EXPECT_LT(t - 100, 0.02 + 0.00011);
    EXPECT_EQ(sleeps, 1);
    EXPECT_GT(yields, 0);
    EXPECT_NEAR(waited({50, 0}, 99.99), 0.01, 0.00011);  // a frame half over waits the rest
    EXPECT_EQ(waited({-1, 0}, 99), 0);                   // as fast as it goes
    EXPECT_EQ(sleeps + yields, 0);
    EXPECT_EQ(waited({50, 0}, 99), 0);  // long behind: no wait at all
    // The offscreen driver has no display to wait for, so vsync is never in effect and
    // pacing keeps to the display's rate (60 Hz when unknown).
    EXPECT_GT(waited({-1, 1}, 100), 1.0 / 300);
    EXPECT_FALSE(window->vsyncActive());
    window->pacingOn = false;
    EXPECT_EQ(waited({50, 0}, 100), 0);
}

TEST_F(GlTest, TheShowcaseIsAFullPicture) {
    runtime.RegisterScene("Showcase", demo::BuildShowcaseScene);
    runtime.LoadSceneNow("Showcase");
    Frame f = Draw(10);
    const RenderStats& st = window->renderer().stats();
    EXPECT_EQ(st.cameras, 2);
    EXPECT_GT(st.particles, 20);
    EXPECT_GT(st.shadows, 10);
    EXPECT_LE(st.drawCalls, 60);
    EXPECT_GT(f.DistinctColours(), 300u);
}

TEST(WindowBackend, NoVideoIsOneClearError) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    auto w = WindowBackend::Create({});
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_EQ(w.object, nullptr);
    EXPECT_NE(w.error.find("cannot start video"), std::string::npos);
    EXPECT_EQ(w.error.find('\n'), std::string::npos);

    WindowSettings bad;
    bad.width = 0;
    auto refused = WindowBackend::Create(bad);
    EXPECT_EQ(refused.object, nullptr);
    EXPECT_EQ(refused.error, "window size 0x1170 is out of range");
}

}  // namespace
}  // namespace rw
