#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl_input.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::TestRuntime;

struct InputFixture : ::testing::Test {
    TestRuntime t;
    Input& in = t.runtime.Service<Input>();
    ScriptedInput script{in};
    void Frame() { t.runtime.Frame(test::kFrame); }
};

// ---- the pointer ----

enum class Device { Mouse, Touch };
enum class Act { Down, Up };

struct EdgeCase {
    const char* name;
    std::vector<std::vector<Act>> frames;  // what happens before each frame
    // pressed, held, released after each frame
    std::vector<std::array<bool, 3>> expect;
};

void Queue(Input& in, Device d, Act a, Vec2 p) {
    if (d == Device::Mouse) in.QueueMouseButton(MouseButton::Primary, a == Act::Down, p);
    else if (a == Act::Down) in.QueueTouchDown(7, p);
    else in.QueueTouchUp(7, p);
}

TEST_F(InputFixture, PointerEdgesFromMouseAndTouchAlike) {
    const EdgeCase cases[] = {
        {"tap over frames", {{Act::Down}, {}, {Act::Up}, {}},
         {{{true, true, false}}, {{false, true, false}}, {{false, false, true}}, {{false, false, false}}}},
        {"press and release in one frame", {{Act::Down, Act::Up}, {}},
         {{{true, false, true}}, {{false, false, false}}}},
        {"release and press again in one frame", {{Act::Down}, {Act::Up, Act::Down}, {Act::Up}},
         {{{true, true, false}}, {{true, true, true}}, {{false, false, true}}}},
        {"a release with nothing held is no edge", {{Act::Up}}, {{{false, false, false}}}},
    };
    for (Device d : {Device::Mouse, Device::Touch}) {
        for (const EdgeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (d == Device::Mouse ? " (mouse)" : " (touch)"));
            for (std::size_t f = 0; f < c.frames.size(); ++f) {
                for (Act a : c.frames[f]) Queue(in, d, a, {100, 200});
                Frame();
                EXPECT_EQ(in.PointerPressed(), c.expect[f][0]) << "frame " << f;
                EXPECT_EQ(in.PointerHeld(), c.expect[f][1]) << "frame " << f;
                EXPECT_EQ(in.PointerReleased(), c.expect[f][2]) << "frame " << f;
                // The primary mouse button reads the pointer, whatever drives it.
                EXPECT_EQ(in.MouseButtonDown(MouseButton::Primary), c.expect[f][0]);
                EXPECT_EQ(in.MouseButtonHeld(MouseButton::Primary), c.expect[f][1]);
            }
            Frame();
        }
    }
}

TEST_F(InputFixture, TheFirstFingerIsThePointerUntilItLifts) {
    in.QueueTouchDown(1, {100, 100});
    in.QueueTouchDown(2, {400, 400});  // a second finger changes nothing
    in.QueueMouseButton(MouseButton::Primary, true, {50, 50});
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));
    in.QueueTouchMove(2, {420, 420});
    in.QueueMouseMove({60, 60});
    in.QueueTouchMove(1, {130, 90});
    in.QueueTouchUp(2, {420, 420});
    Frame();
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_FALSE(in.PointerReleased());
    EXPECT_EQ(in.pointerPosition(), Vec2(130, 90));
    in.QueueTouchUp(1, {140, 90});
    Frame();
    EXPECT_TRUE(in.PointerReleased());
    EXPECT_EQ(in.pointerPosition(), Vec2(140, 90));
    EXPECT_FALSE(in.pointerHovering());  // a lifted finger points at nothing
    // The next touch is the pointer again.
    in.QueueTouchDown(3, {10, 20});
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
}

TEST_F(InputFixture, AxesMeasureThisFramesMotionAndScroll) {
    in.QueueMouseMove({100, 100});  // first sight of the mouse: a position, no motion
    Frame();
    EXPECT_EQ(in.Axis("Mouse X"), 0);
    in.QueueMouseMove({110, 90});
    in.QueueMouseMove({130, 120});
    in.QueueScroll(2);
    in.QueueScroll(-0.5f);
    Frame();
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 30 * Input::kAxisPerPixel);
    EXPECT_FLOAT_EQ(in.Axis("Mouse Y"), -20 * Input::kAxisPerPixel);  // downwards on screen
    EXPECT_FLOAT_EQ(in.Axis("Mouse ScrollWheel"), 1.5f * Input::kAxisPerNotch);
    Frame();
    EXPECT_EQ(in.Axis("Mouse X"), 0);
    EXPECT_EQ(in.Axis("Mouse ScrollWheel"), 0);

    // A finger landing elsewhere is a jump, not motion; its drag is.
    script.PointerDown({500, 500});
    Frame();
    EXPECT_EQ(in.Axis("Mouse X"), 0);
    script.PointerMove({490, 540});
    Frame();
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), -1.0f);
    EXPECT_FLOAT_EQ(in.Axis("Mouse Y"), -4.0f);

    std::vector<std::string> lines;
    auto old = log::SetSink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
    log::SetEcho(false);
    EXPECT_EQ(in.Axis("Horizontal"), 0);
    EXPECT_EQ(in.Axis("Horizontal"), 0);
    log::SetEcho(true);
    log::SetSink(old);
    ASSERT_EQ(lines.size(), 1u);  // once per unknown name
    EXPECT_NE(lines[0].find("Horizontal"), std::string::npos);
}

TEST_F(InputFixture, KeyAndMiddleButtonEdges) {
    script.KeyDown(Key::Escape);
    script.KeyDown(Key::LeftAlt);
    script.MiddleButton(true, {0, 0});
    Frame();
    EXPECT_TRUE(in.KeyDown(Key::Escape));
    EXPECT_TRUE(in.KeyHeld(Key::Escape));
    EXPECT_FALSE(in.KeyHeld(Key::LeftControl));
    EXPECT_TRUE(in.MouseButtonDown(MouseButton::Middle));
    EXPECT_FALSE(in.PointerPressed());  // the middle button is not the pointer
    script.KeyDown(Key::Escape);        // a repeat while held is no new edge
    Frame();
    EXPECT_FALSE(in.KeyDown(Key::Escape));
    EXPECT_TRUE(in.KeyHeld(Key::Escape));
    EXPECT_TRUE(in.KeyHeld(Key::LeftAlt));
    EXPECT_TRUE(in.MouseButtonHeld(MouseButton::Middle));
    script.KeyUp(Key::Escape);
    script.MiddleButton(false, {0, 0});
    Frame();
    EXPECT_TRUE(in.KeyUp(Key::Escape));
    EXPECT_FALSE(in.KeyHeld(Key::Escape));
    EXPECT_TRUE(in.MouseButtonUp(MouseButton::Middle));
    // Down and up within one frame: both edges, not held.
    script.KeyDown(Key::LeftControl);
    script.KeyUp(Key::LeftControl);
    Frame();
    EXPECT_TRUE(in.KeyDown(Key::LeftControl));
    EXPECT_TRUE(in.KeyUp(Key::LeftControl));
    EXPECT_FALSE(in.KeyHeld(Key::LeftControl));

    std::string why;
    EXPECT_FALSE(script.KeyByName("Space", true, &why));
    EXPECT_NE(why.find("Space"), std::string::npos);
    EXPECT_FALSE(script.PointerByName("drag", {0, 0}, &why));
    EXPECT_TRUE(script.KeyByName("LeftAlt", false));
    Frame();
    EXPECT_TRUE(in.KeyUp(Key::LeftAlt));
}

TEST_F(InputFixture, LosingFocusLetsGoOfEverythingHeld) {
    script.PointerDown({10, 10});
    script.KeyDown(Key::LeftAlt);
    Frame();
    t.runtime.Focus(false);
    Frame();
    EXPECT_TRUE(in.PointerReleased());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.KeyUp(Key::LeftAlt));
    // The release that never came through is harmless later.
    script.PointerUp({10, 10});
    Frame();
    EXPECT_FALSE(in.PointerReleased());
}

// Events that the backend polls at the start of a frame are this frame's edges,
// seen by the frame's ticks: polling must not trail the edges by a frame.
TEST(Input, EventsPolledByTheBackendAreEdgesOfTheSameFrame) {
    struct Reader : Component {
        std::vector<bool> pressed;
        void Tick() override { pressed.push_back(runtime().Service<Input>().PointerPressed()); }
    };
    struct TouchBackend : Backend {
        bool touch = false;
        void PollEvents(Runtime& rt) override {
            if (std::exchange(touch, false)) rt.Service<Input>().QueueTouchDown(1, {5, 5});
        }
    };
    Reader* reader = nullptr;
    TestRuntime t([&](Scene& s) { reader = &s.CreateObject("reader").AddComponent<Reader>(); });
    auto backend = std::make_unique<TouchBackend>();
    TouchBackend* b = backend.get();
    t.runtime.SetBackend(std::move(backend));
    t.Frames(1);
    b->touch = true;
    t.Frames(2);
    EXPECT_EQ(reader->pressed, (std::vector<bool>{false, true, false}));
}

TEST(Input, ScreenSizeIsTheRuntimes) {
    TestRuntime t;
    Input& in = t.runtime.Service<Input>();
    Input::Install(t.runtime);  // a second install changes nothing
    EXPECT_EQ(&in, &t.runtime.Service<Input>());
    t.runtime.screen() = Screen{800, 600};
    EXPECT_EQ(in.screenWidth(), 800);
    EXPECT_EQ(in.screenHeight(), 600);
    ScriptedInput(in).PointerDown({1, 1});
    t.Frames(1);
    EXPECT_TRUE(in.PointerPressed());  // one hook: a second would clear the edge
}

// ---- SDL events ----

SDL_Event MouseButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event FingerEvent(Uint32 type, float x, float y, SDL_FingerID finger = 3, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = finger;
    e.tfinger.touchId = touch;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputFixture, SdlEventsTakeTheSamePath) {
    t.runtime.screen() = Screen{540, 1170};
    const int ww = 270, wh = 585;  // a high-density window: two pixels per window unit

    FeedSdlEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), in, ww, wh);
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(200, 400));
    FeedSdlEvent(MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200), in, ww, wh);
    Frame();
    EXPECT_TRUE(in.PointerReleased());

    // A touch, and the mouse press SDL makes up from it: one press, where the finger is.
    FeedSdlEvent(FingerEvent(SDL_FINGERDOWN, 0.5f, 0.25f), in, ww, wh);
    FeedSdlEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 135, 146, SDL_TOUCH_MOUSEID), in, ww, wh);
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(270, 292.5f));
    EXPECT_EQ(in.pointerEvents().size(), 1u);
    FeedSdlEvent(FingerEvent(SDL_FINGERMOTION, 0.6f, 0.25f), in, ww, wh);
    Frame();
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 54 * Input::kAxisPerPixel);
    FeedSdlEvent(MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 162, 146, SDL_TOUCH_MOUSEID), in, ww, wh);
    Frame();
    EXPECT_TRUE(in.PointerHeld());  // only the finger's own lift ends it
    FeedSdlEvent(FingerEvent(SDL_FINGERUP, 0.6f, 0.25f), in, ww, wh);
    Frame();
    EXPECT_TRUE(in.PointerReleased());
    // Touches that SDL makes up from the mouse are dropped likewise.
    FeedSdlEvent(FingerEvent(SDL_FINGERDOWN, 0.1f, 0.1f, 0, SDL_MOUSE_TOUCHID), in, ww, wh);
    Frame();
    EXPECT_FALSE(in.PointerPressed());

    FeedSdlEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), in, ww, wh);
    FeedSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), in, ww, wh);
    FeedSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK), in, ww, wh);  // a phone's back button
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    FeedSdlEvent(wheel, in, ww, wh);
    Frame();
    EXPECT_TRUE(in.MouseButtonDown(MouseButton::Middle));
    EXPECT_TRUE(in.KeyDown(Key::LeftControl));
    EXPECT_TRUE(in.KeyDown(Key::Escape));
    EXPECT_FLOAT_EQ(in.Axis("Mouse ScrollWheel"), -Input::kAxisPerNotch);
    FeedSdlEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE), in, ww, wh);
    FeedSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1), in, ww, wh);  // key repeat
    Frame();
    EXPECT_TRUE(in.KeyUp(Key::Escape));
    EXPECT_FALSE(in.KeyDown(Key::Escape));
}

// A browser's tap: the finger's events, then a mouse press and release of the
// browser's own making. One press; a real mouse later is heard again.
TEST_F(InputFixture, ATapThatTheBrowserAlsoSendsAsAMouseIsOnePress) {
    t.runtime.screen() = Screen{540, 1170};
    const int ww = 540, wh = 1170;
    TouchMouseGuard guard;
    auto at = [](SDL_Event e, Uint32 ms) {
        e.common.timestamp = ms;
        return e;
    };
    FeedSdlEvent(at(FingerEvent(SDL_FINGERDOWN, 0.5f, 0.5f), 1000), in, ww, wh, guard);
    FeedSdlEvent(at(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 40), 1001), in, ww, wh, guard);
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerPosition(), Vec2(270, 585));
    FeedSdlEvent(at(FingerEvent(SDL_FINGERUP, 0.5f, 0.5f), 1100), in, ww, wh, guard);
    Frame();
    EXPECT_TRUE(in.PointerReleased());
    // The browser's own mouse press and release, just after the lift: nothing.
    FeedSdlEvent(at(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 585), 1120), in, ww, wh, guard);
    FeedSdlEvent(at(MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 270, 585), 1130), in, ww, wh, guard);
    Frame();
    EXPECT_FALSE(in.PointerPressed());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.pointerEvents().empty());
    // A mouse used a while after the last touch counts as before.
    const Uint32 later = 1100 + TouchMouseGuard::kQuietMs;
    FeedSdlEvent(at(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), later), in, ww, wh, guard);
    Frame();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 200));
}

}  // namespace
}  // namespace rw
