// The UI as the window draws it, offscreen, read back as pixels: panels, buttons,
// sliders and text on the screen, labels in the world, the text atlas's bounds and
// the developer overlay on Dear ImGui.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/imgui_overlay.h"
#include "backends/window_backend.h"
#include "platform/camera.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/light.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "support/gl_driver.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

constexpr int kW = 180, kH = 390;
constexpr Color kBackground{0.1f, 0.1f, 0.1f, 1};

struct Px {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

struct Shot {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    Px At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Px At(Vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // The box around every pixel that passes `test`, in [x0, x1) x [y0, y1); empty: x1 <= x0.
    template <class F>
    Rect Ink(F test) const {
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (test(At(x, y))) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        return Rect{{float(x0), float(y0)}, {float(x1), float(y1)}};
    }
};

bool Near(Px p, Color c, int tolerance = 10) {
    return std::abs(p.r - c.r * 255) <= tolerance && std::abs(p.g - c.g * 255) <= tolerance &&
           std::abs(p.b - c.b * 255) <= tolerance;
}
bool White(Px p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool Red(Px p) { return p.r > 150 && p.g < 90 && p.b < 90; }

class UiGl : public ::testing::Test {
protected:
    Runtime runtime;
    WindowBackend* window = nullptr;
    float renderScale = 1;

    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.msaaSamples = 1;
        ws.renderScale = renderScale;
        auto w = WindowBackend::Create(ws);
        if (!w) GTEST_SKIP() << "no GL ES 3.0 offscreen: " << w.error;
        test::PinGlDriver();
        window = w.object.get();
        runtime.SetBackend(std::move(w.object));
        runtime.pacing() = {-1, 0};
        runtime.screen() = {kW, kH};
        InstallRendering(runtime);
        Input::Install(runtime);
        UiSystem::Install(runtime);
    }
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

    void Load(std::function<void(Scene&)> build) {
        runtime.RegisterScene("T", [build](Scene& s) {
            s.System<SceneLighting>().fogColor = kBackground;  // no camera: the screen clears to this
            build(s);
        });
        runtime.LoadSceneNow("T");
    }
    Shot Draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(test::kFrame);
        Shot s;
        EXPECT_TRUE(window->renderer().ReadLastFrame(s.rgb, s.w, s.h));
        // RW_DEBUG_SHOTS=DIR keeps every frame the tests look at, to see what they saw.
        if (const char* dir = std::getenv("RW_DEBUG_SHOTS")) {
            static int n = 0;
            const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            window->SaveScreenshot(std::string(dir) + "/" + test + "-" + std::to_string(n++) + ".png");
        }
        return s;
    }
    // A canvas one reference pixel to a screen pixel at the test's size.
    static GameObject& ScreenCanvas(Scene& s, Vec2 reference = {kW, kH}) {
        GameObject& o = s.CreateObject("Canvas");
        o.AddComponent<Canvas>().referenceResolution = reference;
        return o;
    }
    static GameObject& Box(Scene& s, GameObject& parent, const char* name, Vec2 position, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
        GameObject& o = s.CreateObject(name, &parent);
        o.AddComponent<RectTransform>().Place(anchor, position, size);
        return o;
    }
    static Image& Picture(Scene& s, GameObject& parent, const char* name, Vec2 position, Vec2 size, Color c, float radius = 0) {
        Image& img = Box(s, parent, name, position, size).AddComponent<Image>();
        img.color = c;
        img.cornerRadius = radius;
        return img;
    }
    static Text& Label(Scene& s, GameObject& parent, const char* name, Vec2 position, Vec2 size, std::string text,
                       float fontSize, Text::Align align = Text::Align::Center) {
        Text& t = Box(s, parent, name, position, size).AddComponent<Text>();
        t.text = std::move(text);
        t.fontSize = fontSize;
        t.alignment = align;
        return t;
    }
};

TEST_F(UiGl, RoundedPanelsDrawInOrderOverTheScene) {
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        Picture(s, c, "Card", {0, 0}, {120, 120}, {1, 0, 0, 1}, 40);
        Picture(s, c, "Spot", {0, 0}, {40, 40}, {0, 0, 1, 1});
    });
    Shot f = Draw();
    const Vec2 centre{kW / 2.0f, kH / 2.0f};
    EXPECT_TRUE(Near(f.At(centre), {0, 0, 1, 1}));                   // the later one on top
    EXPECT_TRUE(Near(f.At(centre + Vec2(40, 0)), {1, 0, 0, 1}));     // the card around it
    EXPECT_TRUE(Near(f.At(centre + Vec2(-58, -58)), kBackground));   // cut off by the rounded corner
    EXPECT_TRUE(Near(f.At(centre + Vec2(-58, 0)), {1, 0, 0, 1}));    // but not along the edge
    EXPECT_TRUE(Near(f.At(centre + Vec2(0, 64)), kBackground));
    // The edge is anti-aliased: between the corner and the card a pixel is in between.
    bool between = false;
    for (int d = 20; d < 60 && !between; ++d) {
        Px p = f.At(centre + Vec2(-float(d), -float(d)));
        between = p.r > 60 && p.r < 200;
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(window->ui().stats().drawCalls, 1);  // the whole screen in one call
}

TEST_F(UiGl, ButtonsTintAndSquashWhileHeldAndFadeWhenDisabled) {
    Button* button = nullptr;
    Load([&](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        GameObject& b = Box(s, c, "Button", {0, 0}, {100, 60});
        b.AddComponent<Image>().color = {1, 1, 1, 1};
        button = &b.AddComponent<Button>();
    });
    const Vec2 centre{kW / 2.0f, kH / 2.0f};
    Shot normal = Draw();
    EXPECT_TRUE(Near(normal.At(centre), {1, 1, 1, 1}, 3));
    EXPECT_TRUE(Near(normal.At(centre + Vec2(48, 0)), {1, 1, 1, 1}, 3));

    ScriptedInput(runtime.Service<Input>()).PointerDown(centre);
    Shot held = Draw();
    ASSERT_TRUE(button->pressed());
    EXPECT_TRUE(Near(held.At(centre), button->pressedTint, 3));
    EXPECT_TRUE(Near(held.At(centre + Vec2(48, 0)), kBackground, 3));  // 5 % smaller while held
    ScriptedInput(runtime.Service<Input>()).PointerUp(centre);
    Draw();

    button->interactable = false;
    Shot off = Draw();
    const Color d = button->disabledTint;  // 0.78 grey at half alpha over the background
    const Color want{d.r * d.a + kBackground.r * (1 - d.a), d.g * d.a + kBackground.g * (1 - d.a),
                     d.b * d.a + kBackground.b * (1 - d.a), 1};
    EXPECT_TRUE(Near(off.At(centre), want, 4));
}

TEST_F(UiGl, TextIsAlignedInItsBoxAndBrokenAtNewlines) {
    Text* text = nullptr;
    Load([&](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        text = &Label(s, c, "Label", {0, 0}, {160, 200}, "Hello", 24, Text::Align::Left);
        text->bold = true;
    });
    const float left = kW / 2.0f - 80, right = kW / 2.0f + 80, top = kH / 2.0f - 100, bottom = kH / 2.0f + 100;
    Rect ink = Draw().Ink(White);
    ASSERT_GT(ink.size().x, 30);
    EXPECT_NEAR(ink.min.x, left, 4);
    EXPECT_NEAR(ink.center().y, kH / 2.0f, 6);

    text->alignment = Text::Align::TopRight;
    ink = Draw().Ink(White);
    EXPECT_NEAR(ink.max.x, right, 4);
    EXPECT_NEAR(ink.min.y, top, 8);

    text->alignment = Text::Align::Bottom;
    ink = Draw().Ink(White);
    EXPECT_NEAR(ink.center().x, kW / 2.0f, 3);
    EXPECT_NEAR(ink.max.y, bottom, 10);

    const float oneLine = ink.size().y;
    text->text = "Hello\nthere";
    ink = Draw().Ink(White);
    EXPECT_GT(ink.size().y, oneLine * 1.8f);
    EXPECT_NEAR(ink.max.y, bottom, 10);

    // Light text gets a dark shadow just below it.
    text->alignment = Text::Align::Center;
    text->text = "I";
    Shot f = Draw();
    ink = f.Ink(White);
    const Px under = f.At(Vec2(ink.center().x, ink.max.y + 1));
    EXPECT_LT(under.Sum(), 3 * 255 * 0.1f * 0.9f);  // darker than the background
}

TEST_F(UiGl, TooLongTextShrinksIntoItsBox) {
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        Label(s, c, "Wide", {0, 0}, {100, 60}, "Long caption", 30).bold = true;
    });
    Rect ink = Draw().Ink([](Px p) { return p.Sum() > 300; });
    EXPECT_GT(ink.size().x, 80);
    EXPECT_LE(ink.size().x, 101);
    EXPECT_GE(ink.min.x, kW / 2.0f - 51);
}

TEST_F(UiGl, TheLayoutScalesWithTheScreen) {
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s, {1080, 1920});
        Picture(s, c, "Square", {0, -300}, {200, 200}, {1, 1, 1, 1});
        Label(s, c, "Caption", {0, 300}, {900, 200}, "Wand", 120).color = {1, 0, 0, 1};
    });
    Shot small = Draw();
    SDL_SetWindowSize(window->window(), kW * 2, kH * 2);
    Shot big = Draw();
    ASSERT_EQ(big.w, kW * 2);
    const Rect a = small.Ink(White), b = big.Ink(White);
    EXPECT_NEAR(b.size().x, a.size().x * 2, 2);
    EXPECT_NEAR(b.center().y, a.center().y * 2, 2);
    const Rect ta = small.Ink(Red), tb = big.Ink(Red);
    ASSERT_GT(ta.size().x, 10);
    EXPECT_NEAR(tb.size().x / ta.size().x, 2, 0.15);  // the text keeps its proportion too
    EXPECT_NEAR(tb.center().x, ta.center().x * 2, 3);
}

TEST_F(UiGl, LocalScaleShrinksAPanelAndWhatItHoldsAboutItsPivot) {
    GameObject* panel = nullptr;
    Load([&](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        panel = &Picture(s, c, "Panel", {0, 0}, {120, 160}, {1, 1, 1, 1}).gameObject();
        Picture(s, *panel, "Inner", {0, 40}, {40, 40}, {1, 0, 0, 1});
    });
    panel->SetLocalScale(Vec3(0.5f));
    Shot f = Draw();
    const Rect white = f.Ink([](Px p) { return p.Sum() > 600 || Red(p); });
    EXPECT_NEAR(white.size().x, 60, 2);
    EXPECT_NEAR(white.size().y, 80, 2);
    EXPECT_NEAR(white.center().x, kW / 2.0f, 1);
    const Rect red = f.Ink(Red);
    EXPECT_NEAR(red.size().x, 20, 2);
    EXPECT_NEAR(red.center().y, kH / 2.0f + 20, 2);
}

TEST_F(UiGl, ASliderWithoutPicturesDrawsTrackFillAndHandle) {
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        Slider& sl = Box(s, c, "Slider", {0, 0}, {160, 30}).AddComponent<Slider>();
        sl.SetValue(0.25f);
    });
    Shot f = Draw();
    const float left = kW / 2.0f - 80 + 15, right = kW / 2.0f + 80 - 15, y = kH / 2.0f;
    const float knob = left + (right - left) * 0.25f;
    EXPECT_TRUE(White(f.At(Vec2(knob, y))));
    const Px filled = f.At(Vec2((kW / 2.0f - 78 + knob - 15) / 2, y));
    EXPECT_GT(filled.b, filled.r + 80);  // blue up to the handle
    const Px rest = f.At(Vec2(right - 10, y));
    EXPECT_TRUE(rest.r > 150 && std::abs(rest.r - rest.b) < 30);  // grey after it
}

TEST_F(UiGl, SpritesArePicturesAndUnknownOnesTheirColour) {
    auto sprites = std::make_shared<UiSprites>();
    sprites->Add("checker", textures::Checker({1, 0, 0, 1}, {0, 0, 1, 1}, 2, 16));
    runtime.AddService(sprites);
    std::vector<std::string> errors;
    auto previous = log::SetSink([&](log::Level, std::string_view m) { errors.emplace_back(m); });
    log::SetEcho(false);
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        Picture(s, c, "Known", {0, -60}, {80, 80}, {1, 1, 1, 1}).sprite = "checker";
        Picture(s, c, "Unknown", {0, 60}, {80, 80}, {0, 1, 0, 1}).sprite = "nope";
    });
    Shot f = Draw(2);
    log::SetSink(previous);
    log::SetEcho(true);
    const Vec2 known{kW / 2.0f, kH / 2.0f - 60};
    EXPECT_TRUE(Red(f.At(known + Vec2(-20, -20))));
    EXPECT_GT(f.At(known + Vec2(20, -20)).b, 150);
    EXPECT_TRUE(Near(f.At(Vec2(kW / 2.0f, kH / 2.0f + 60)), {0, 1, 0, 1}));
    EXPECT_EQ(errors.size(), 1u);  // once, not every frame
    EXPECT_NE(errors[0].find("\"nope\""), std::string::npos);
}

// ---- in the world ----

class WorldUiGl : public UiGl {
protected:
    Camera* camera = nullptr;
    GameObject* label = nullptr;

    // A camera 6 back looking along +z; a label at the origin turned the way the camera
    // looks (its back to the camera, which is how a canvas reads right).
    void Stage(Scene& s) {
        GameObject& cam = s.CreateObject("Main Camera");
        cam.SetTag(Camera::MAIN_CAMERA_TAG);
        cam.SetPosition({0, 0, -6});
        camera = &cam.AddComponent<Camera>();
        camera->clearsToSky = false;
        camera->clearColor = kBackground;
        s.CreateObject("Sun").AddComponent<Light>();
        label = &s.CreateObject("Label");
        Canvas& canvas = label->AddComponent<Canvas>();
        canvas.renderMode = Canvas::RenderMode::WorldSpace;
        canvas.referenceResolution = {200, 100};
        canvas.worldUnitsPerUnit = 0.01f;  // 2 x 1 in the world
        Image& plate = s.CreateObject("Plate", label).AddComponent<Image>();
        plate.gameObject().AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        plate.color = {0, 0, 1, 1};
        plate.cornerRadius = 20;
        Image& mark = s.CreateObject("LeftMark", label).AddComponent<Image>();
        mark.gameObject().AddComponent<RectTransform>().Place({0, 0.5f}, {20, 0}, {20, 20});
        mark.color = {1, 0, 0, 1};
        Text& t = s.CreateObject("Number", label).AddComponent<Text>();
        t.gameObject().AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        t.text = "42";
        t.fontSize = 70;
        t.color = {1, 1, 1, 1};
    }
    Vec3 ScreenOf(Vec3 p) const { return camera->WorldToScreenPoint(p, kW, kH); }
};

TEST_F(WorldUiGl, LabelsStandAtTheirObjectFacingWhereItFaces) {
    Load([this](Scene& s) { Stage(s); });
    Shot f = Draw();
    const Vec3 c = ScreenOf({0, 0, 0});
    const Rect blue = f.Ink([](Px p) { return p.b > 200 && p.r < 60; });
    // 2 world units wide at 6 away, through a 60 degree view 390 pixels high.
    const float perUnit = kH / (2 * std::tan(glm::radians(30.0f)) * 6);
    EXPECT_NEAR(blue.size().x, 2 * perUnit, 3);
    EXPECT_NEAR(blue.center().x, c.x, 2);
    EXPECT_NEAR(blue.center().y, c.y, 2);
    const Rect digits = f.Ink(White);
    ASSERT_GT(digits.size().x, 10);
    EXPECT_NEAR(digits.center().x, c.x, 4);
    EXPECT_GT(window->renderer().stats().drawCalls, 0);

    // Not mirrored: the canvas's left end is on the screen's left.
    EXPECT_LT(f.Ink(Red).center().x, c.x - 0.5f * perUnit);
    label->SetPosition({0.5f, 0, 0});
    f = Draw();
    EXPECT_NEAR(f.Ink(White).center().x, c.x + 0.5f * perUnit, 3);

    // Turned edge-on it all but disappears.
    label->SetPosition({0, 0, 0});
    label->SetEulerAngles({0, 90, 0});
    f = Draw();
    EXPECT_LT(f.Ink([](Px p) { return p.b > 200 && p.r < 60; }).size().x, 4);
}

TEST_F(WorldUiGl, SolidThingsInFrontHideLabels) {
    MeshRenderer* wall = nullptr;
    Load([&](Scene& s) {
        Stage(s);
        GameObject& w = s.CreateObject("Wall");
        w.SetPosition({0, 0, -2});
        wall = &w.AddComponent<MeshRenderer>(meshes::Box({0.6f, 3, 0.2f}), Material::Make("wall", {0, 1, 0, 1}, Shading::Unlit));
    });
    const Vec3 c = ScreenOf({0, 0, 0});
    Shot f = Draw();
    EXPECT_TRUE(Near(f.At(Vec2(c.x, c.y)), {0, 1, 0, 1}, 8));        // the wall over the middle of the label
    EXPECT_GT(f.At(Vec2(c.x + 0.8f * kH / 6.9f, c.y)).b, 200);       // the plate beside the wall
    wall->gameObject().SetPosition({0, 0, 2});                         // behind the label now
    f = Draw();
    EXPECT_GT(f.At(Vec2(c.x, c.y + 22)).b, 200);  // the plate over the wall
}

// Pixels of row y from x0 to x1 that are neither colour: how wide the edge between them is drawn.
int EdgeWidth(const Shot& f, int y, int x0, int x1, Color a, Color b) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += !Near(f.At(x, y), a, 12) && !Near(f.At(x, y), b, 12);
    return n;
}

class HalfScaleWorldUiGl : public WorldUiGl {
protected:
    HalfScaleWorldUiGl() { renderScale = 0.5f; }
};

// The scene drawn at half the resolution and stretched: its edges soften, while the
// screen UI and the labels keep edges of a pixel and the labels still hide behind
// what stands in front of them, whether the frame is drawn into its own target or
// straight into a window (whose depth buffer holds nothing of the scene's).
TEST_F(HalfScaleWorldUiGl, TheSceneIsStretchedUnderSharpUiAndLabels) {
    Load([&](Scene& s) {
        Stage(s);
        GameObject& w = s.CreateObject("Wall");
        w.SetPosition({0, 0, -2});
        w.AddComponent<MeshRenderer>(meshes::Box({0.6f, 3, 0.2f}), Material::Make("wall", {0, 1, 0, 1}, Shading::Unlit));
        Picture(s, ScreenCanvas(s), "Panel", {-50, 150}, {40, 40}, {1, 0, 0, 1});  // x 20 to 60, y 325 to 365
    });
    ASSERT_EQ(window->renderer().renderScale(), 0.5f);
    const Vec3 c = ScreenOf({0, 0, 0});
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    for (bool intoWindow : {false, true}) {
        SCOPED_TRACE(intoWindow ? "straight into the window" : "into the frame target");
        window->renderer().DrawIntoWindow(intoWindow);
        const Shot f = Draw();
        // The wall (25 pixels either side of the middle) against the background above the label.
        EXPECT_GE(EdgeWidth(f, cy - 60, cx, cx + 60, {0, 1, 0, 1}, kBackground), 1);
        // The plate's end (56 pixels out) and the panel's edge.
        EXPECT_LE(EdgeWidth(f, cy + 12, cx + 30, cx + 80, {0, 0, 1, 1}, kBackground), 1);
        EXPECT_LE(EdgeWidth(f, 345, 0, 40, kBackground, {1, 0, 0, 1}), 1);
        EXPECT_TRUE(Near(f.At(cx, cy), {0, 1, 0, 1}, 8));  // the wall over the middle of the label
        EXPECT_GT(f.At(cx + 40, cy + 12).b, 200);           // the plate beside it
    }
}

// ---- the text atlas ----

TEST_F(UiGl, TheTextCacheStaysBoundedAndKeepsWhatIsInUse) {
    Load([](Scene&) {});
    TextAtlas& atlas = window->ui().atlas();
    ASSERT_TRUE(atlas.fonts().Available());
    std::vector<std::string> errors;
    auto previous = log::SetSink([&](log::Level, std::string_view m) { errors.emplace_back(m); });
    log::SetEcho(false);
    const TextEntry* kept = nullptr;
    long long raster = atlas.rasterised();
    for (int frame = 0; frame < 150; ++frame) {
        atlas.BeginFrame();
        kept = atlas.Get("Gold 1250", 48, true, 0);
        for (int i = 0; i < 2; ++i) atlas.Get("label " + std::to_string(frame * 2 + i), 220, false, 0);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(atlas.pageCount(), TextAtlas::kMaxPages);
    EXPECT_EQ(atlas.PageHeight(kept->page), TextAtlas::kFirstPageHeight);  // the first string made the first page
    EXPECT_LT(atlas.entryCount(), 150u);  // 301 strings went in
    EXPECT_EQ(atlas.rasterised() - raster, 1 + 150 * 2);  // the one in use was drawn once
    EXPECT_TRUE(errors.empty());

    // Unused for long enough, strings are swept; what stays in use stays.
    for (long long i = 0; i < TextAtlas::kStaleFrames + 240; ++i) {
        atlas.BeginFrame();
        atlas.Get("Gold 1250", 48, true, 0);
    }
    EXPECT_EQ(atlas.entryCount(), 1u);

    // Text taller than the first page goes on another, where it fits, though the first
    // is the one used longest ago.
    atlas.BeginFrame();
    const TextEntry* tall = atlas.Get("one\ntwo\nthree", 220, false, 0);
    ASSERT_NE(tall, nullptr);
    EXPECT_GT(tall->height, TextAtlas::kFirstPageHeight);
    EXPECT_NE(tall->page, kept->page);
    EXPECT_LE(tall->y + tall->height, atlas.PageHeight(tall->page));

    // A string longer than a page is drawn smaller; more text than every page holds
    // in one frame is partly refused, and that is said once.
    atlas.BeginFrame();
    const TextEntry* longOne = atlas.Get(std::string(60, 'W'), 300, true, 0);
    ASSERT_NE(longOne, nullptr);
    EXPECT_LT(longOne->pixelSize, 300);
    EXPECT_LE(longOne->width, TextAtlas::kPageSize);
    int refused = 0;
    for (int i = 0; i < 60; ++i)
        if (!atlas.Get("big " + std::to_string(i), 300, true, 0)) ++refused;
    EXPECT_GT(refused, 0);
    EXPECT_EQ(errors.size(), 1u);
    // A runaway string is refused before it is drawn.
    const long long before = atlas.rasterised();
    EXPECT_EQ(atlas.Get(std::string(50000, 'W'), 48, false, 0), nullptr);
    EXPECT_EQ(atlas.rasterised(), before);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("50000 bytes is too long"), std::string::npos);
    log::SetSink(previous);
    log::SetEcho(true);
}

TEST(UiFonts, MissingFontsAreOneClearErrorAndNoText) {
    std::vector<std::string> errors;
    auto previous = log::SetSink([&](log::Level, std::string_view m) { errors.emplace_back(m); });
    log::SetEcho(false);
    Fonts fonts("/nonexistent-fonts");
    Fonts::Raster r;
    EXPECT_FALSE(fonts.Available());
    EXPECT_FALSE(fonts.Render("Hi", 20, false, 0, r));
    EXPECT_EQ(fonts.Measure("Hi", 20, false), Vec2(0));
    log::SetSink(previous);
    log::SetEcho(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent-fonts/DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(errors[0].find("fonts-dejavu-core"), std::string::npos);
}

TEST(UiFonts, LinesAreMeasuredAndAlignedAmongThemselves) {
    Fonts fonts;
    if (!fonts.Available()) GTEST_SKIP() << fonts.error();
    Fonts::Raster one, two;
    ASSERT_TRUE(fonts.Render("Wide line", 32, false, -1, one));
    ASSERT_TRUE(fonts.Render("Wide line\nab", 32, false, 1, two));
    EXPECT_EQ(two.width, one.width);
    EXPECT_GT(two.height, one.height * 1.8);
    EXPECT_NEAR(fonts.Measure("Wide line", 32, false).x, one.width, 2);
    // The short second line sits at the right: its left part is empty.
    int ink = 0;
    for (int y = one.height + 4; y < two.height; ++y)
        for (int x = 0; x < two.width / 3; ++x) ink += two.coverage[y * two.width + x];
    EXPECT_EQ(ink, 0);
}

// ---- the developer overlay ----

struct OneButton : DevGuiComponent {
    int clicks = 0;
    bool shown = true;
    void OnGui(DevUi& gui) override {
        if (!shown) return;
        gui.SetFontSize(24);
        gui.SetColor({1, 0, 0, 1});
        gui.BeginArea(10, 10, 150, 300);
        if (gui.Button("Go")) ++clicks;
        gui.Label("fps");
        gui.EndArea();
    }
};

// ImGui starts with the first pass that shows something, and draws from that frame on.
TEST_F(UiGl, TheDeveloperOverlayDrawsWithImGuiOverTheUi) {
    DevUi& gui = runtime.AddService(std::make_shared<DevUi>());
    Load([](Scene& s) {
        GameObject& c = ScreenCanvas(s);
        Picture(s, c, "Under", {0, 0}, {kW, kH}, {1, 1, 1, 1});
        s.CreateObject("Tools").AddComponent<OneButton>().shown = false;
    });
    Shot before = Draw(2);
    EXPECT_FALSE(window->devOverlay()->started());
    EXPECT_TRUE(White(before.At(20, 20)));
    runtime.scene().FindObjectOfType<OneButton>()->shown = true;
    Shot f = Draw();
    if (!window->devOverlay()->started()) GTEST_SKIP() << "ImGui did not start";
    EXPECT_EQ(gui.Buttons(), std::vector<std::string>{"Go"});
    const Rect red = f.Ink([](Px p) { return p.r > 120 && p.g < p.r - 60; });
    EXPECT_GE(red.min.x, 9);
    EXPECT_LE(red.max.x, 161);
    EXPECT_GE(red.min.y, 9);
    EXPECT_GT(red.size().y, 20);  // the button and the label
    EXPECT_TRUE(White(f.At(kW - 5, kH - 5)));  // the UI is still there around it
    gui.Press("Go");
    Draw();
    EXPECT_EQ(runtime.scene().FindObjectOfType<OneButton>()->clicks, 1);
}

}  // namespace
}  // namespace rw
