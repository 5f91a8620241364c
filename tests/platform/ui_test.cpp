/*
 * Checks how widgets are laid out in pixels, which of them a pointer hits, and how buttons and
 * sliders answer presses, drags and releases. The tests share a fixture that builds canvases,
 * boxes and buttons in a live test scene; its buttons write their events to a journal, which tests
 * compare with an expected sequence. Layout and hit tests ask for rectangles and hits directly,
 * without a frame. Pointer tests queue input and then run a frame, since that is when it reaches
 * the widgets. Pixel figures belong to a 540 by 1170 screen unless a test sets another, so one
 * canvas unit is half a pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/ui/ui_system.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::Journal;
using test::TestRuntime;

constexpr Vec2 kCenter{0.5f, 0.5f};

struct UiFixture : ::testing::Test {
    TestRuntime t;
    // Members are built in the order written: this one is looked up through t, and script is bound
    // to it, so t has to stay first.
    Input& in = t.runtime.Service<Input>();
    ScriptedInput script{in};
    Journal j;

    // Looked up on each call because loading a scene replaces the current one; a reference kept
    // from before the load would point at the old scene.
    Scene& s() { return t.scene(); }
    const Screen& screen() { return t.runtime.screen(); }
    void Frame() { t.runtime.Frame(test::kFrame); }

    GameObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
        GameObject& o = s().CreateObject(name);
        o.AddComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }
    // The anchor is a fraction of the parent's rectangle with y growing downwards, and pos is the
    // offset in canvas units from there to the pivot. With kCenter and pos {-300, 0}, the pivot
    // lands at 270 - 300 * 0.5 = 120 px across on the usual screen.
    GameObject& Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    Vec2 pivot = kCenter) {
        GameObject& o = s().CreateObject(name, &parent);
        o.AddComponent<RectTransform>().Place(anchor, pos, size, pivot);
        return o;
    }
    Button& MakeButton(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size = {200, 200}) {
        GameObject& o = Box(parent, name, kCenter, pos, size);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        // The listeners copy the name, since the parameter is only a reference and may be gone by
        // the time an event fires. They reach the journal through this.
        b.onPointerDown.Add([this, name] { j.Add(name + ":down"); });
        b.onPointerUp.Add([this, name] { j.Add(name + ":up"); });
        b.onClick.Add([this, name] { j.Add(name + ":click"); });
        return b;
    }
    // The name must belong to an object with a RectTransform. If that has no pixel rectangle, the
    // test is marked failed but goes on with a default one.
    Rect PixelRectOf(const std::string& name) {
        auto r = s().Find(name, true)->GetComponent<RectTransform>()->PixelRect(screen());
        EXPECT_TRUE(r) << name;
        return r.value_or(Rect{});
    }
    // Gives the widget that was struck, which need not be the button that gets the press: a
    // picture inside a button is reported under its own name, and the button around it is in the
    // hit's other field.
    std::string HitName(Vec2 p) {
        UiHit h = HitTest(s(), screen(), p);
        return h.object ? h.object->name() : "";
    }
};

// ---- layout ----

TEST_F(UiFixture, APortraitLayoutKeepsItsPlaceAndProportionOnPhoneScreens) {
    GameObject& canvas = MakeCanvas("Canvas");
    // A bar along the bottom, a panel stretched over the middle and a badge in the
    // panel's top-right corner.
    Box(canvas, "Bar", {0.5f, 1}, {0, -100}, {600, 200}, {0.5f, 1});
    GameObject& panel = s().CreateObject("Panel", &canvas);
    panel.AddComponent<RectTransform>().Stretch({0.1f, 0.2f}, {0.9f, 0.8f});
    Box(panel, "Badge", {1, 0}, {-20, 20}, {100, 100}, {1, 0});

    for (Screen sc : {Screen{540, 1170}, Screen{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(sc.width) + "x" + std::to_string(sc.height));
        // The widgets were made before this change of screen, so their rectangles have to be
        // worked out from the screen passed in, not kept from when they were placed.
        t.runtime.screen() = sc;
        const float W = sc.width, H = sc.height, u = W / 1080;  // pixels per reference unit
        const Rect bar = PixelRectOf("Bar");
        // The bar is 600 units wide about the middle of 1080, so it runs from 540 - 300 = 240 to
        // 840. The vertical figures are divided by the width as well, because one scale, taken
        // here from the width, serves both directions.
        EXPECT_FLOAT_EQ(bar.min.x / W, 240.0f / 1080);
        EXPECT_FLOAT_EQ(bar.max.x / W, 840.0f / 1080);
        EXPECT_FLOAT_EQ((H - bar.max.y) / W, 100.0f / 1080);
        EXPECT_FLOAT_EQ(bar.size().y / W, 200.0f / 1080);
        const Rect p = PixelRectOf("Panel");
        // Stretched edges are fractions of the real screen, not of the 1080 by 1920 reference
        // area: on the taller phone the panel's top is 0.2 * 1170 = 234 px.
        EXPECT_FLOAT_EQ(p.min.x, 0.1f * W);
        EXPECT_FLOAT_EQ(p.min.y, 0.2f * H);
        EXPECT_FLOAT_EQ(p.max.x, 0.9f * W);
        EXPECT_FLOAT_EQ(p.max.y, 0.8f * H);
        const Rect badge = PixelRectOf("Badge");
        // Anchor and pivot are both the top-right corner, so the offset {-20, 20} is the gap
        // between the corners of badge and panel, scaled like any other length in units.
        EXPECT_FLOAT_EQ(badge.max.x, p.max.x - 20 * u);
        EXPECT_FLOAT_EQ(badge.min.y, p.min.y + 20 * u);
        EXPECT_FLOAT_EQ(badge.size().x, 100 * u);
    }
}

TEST_F(UiFixture, TheReferenceAreaFitsWholeOnAnyAspect) {
    GameObject& canvas = MakeCanvas("Canvas");
    Box(canvas, "Column", kCenter, {0, 0}, {1080, 1920});
    // The scale that passes on every screen is the smaller of width / 1080 and height / 1920. On
    // 1920 by 1080 that is 0.5625, so the column measures 607.5 by 1080 px; the other ratio, about
    // 1.78, would push it off the top and bottom.
    for (Screen sc : {Screen{540, 1170}, Screen{1080, 1920}, Screen{1920, 1080}, Screen{768, 1024}}) {
        SCOPED_TRACE(std::to_string(sc.width) + "x" + std::to_string(sc.height));
        t.runtime.screen() = sc;
        const Rect r = PixelRectOf("Column");
        EXPECT_GE(r.min.x, -1e-3f);
        EXPECT_GE(r.min.y, -1e-3f);
        EXPECT_LE(r.max.x, sc.width + 1e-3f);
        EXPECT_LE(r.max.y, sc.height + 1e-3f);
        // It fills the screen along one side and keeps its proportion.
        EXPECT_TRUE(std::abs(r.size().x - sc.width) < 1e-3f || std::abs(r.size().y - sc.height) < 1e-3f);
        EXPECT_NEAR(r.size().y / r.size().x, 1920.0f / 1080, 1e-4f);
    }
    // Matching width, height or a blend between them, in log space.
    auto& c = *canvas.GetComponent<Canvas>();
    c.scaleMode = Canvas::ScaleMode::MatchWidthOrHeight;
    const Screen phone{540, 1170};
    c.match = 0;
    EXPECT_FLOAT_EQ(c.ScaleFactor(phone), 0.5f);
    c.match = 1;
    EXPECT_FLOAT_EQ(c.ScaleFactor(phone), 1170.0f / 1920);
    // Halfway in log space is the geometric mean of the two ratios: sqrt(0.5 * 0.609) is about
    // 0.552, where a plain average would give about 0.555.
    c.match = 0.5f;
    EXPECT_FLOAT_EQ(c.ScaleFactor(phone), std::sqrt(0.5f * 1170.0f / 1920));
}

TEST_F(UiFixture, LocalScaleShrinksAWidgetAndItsChildrenAboutThePivot) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& result = Box(canvas, "Result", kCenter, {0, 0}, {800, 400});
    GameObject& fillChild = s().CreateObject("Fill", &result);
    // The last two arguments are insets from the near and far edges, so this child starts 100
    // units in from the left and meets its parent on the other sides.
    fillChild.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1}, {100, 0}, {0, 0});
    // Scaling about the centre pivot leaves the centre in place: 800 by 400 units at half a pixel
    // each is 400 by 200 px, and the local scale halves that to 200 by 100. The child's inset
    // shrinks twice too, from 100 units to 25 px.
    result.SetLocalScale({0.5f, 0.5f, 1});
    const Rect r = PixelRectOf("Result");  // 540 px wide screen: half a pixel per unit
    EXPECT_EQ(r.center(), Vec2(270, 585));
    EXPECT_EQ(r.size(), Vec2(200, 100));
    const Rect f = PixelRectOf("Fill");
    EXPECT_FLOAT_EQ(f.min.x, r.min.x + 25);  // its 100-unit inset, scaled
    EXPECT_EQ(f.max, r.max);
    // Buttons are hit where they are drawn.
    auto& b = result.AddComponent<Button>();
    // The scaled left edge is at 270 - 100 = 170 px, so 171 hits and 169 misses. Had the hit test
    // ignored the local scale, the edge would be at 70 and both points would hit.
    EXPECT_EQ(HitTest(s(), screen(), {r.min.x + 1, 585}).button, &b);
    EXPECT_EQ(HitTest(s(), screen(), {r.min.x - 1, 585}).button, nullptr);
}

// ---- hit-testing ----

TEST_F(UiFixture, TheTopMostVisibleInteractableWidgetTakesThePointer) {
    // Created first but sorted above the base canvas.
    GameObject& top = MakeCanvas("Top", 1);
    GameObject& base = MakeCanvas("Base", 0);
    Button& a = MakeButton(base, "A", {0, 0});
    Button& b = MakeButton(base, "B", {0, 0});  // a later sibling: over A
    Button& c = MakeButton(top, "C", {0, 0});
    GameObject& icon = Box(b.gameObject(), "Icon", kCenter, {0, 0}, {50, 50});
    Image& iconImage = icon.AddComponent<Image>();
    // Made after C on the same canvas, so it lies over C and covers the whole reference area.
    // Whether it stops the pointer depends only on blocksPointer, which the cases switch.
    GameObject& veil = Box(top, "Veil", kCenter, {0, 0}, {1080, 1920});
    Image& veilImage = veil.AddComponent<Image>();

    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* hit;  // object name, "" for nothing
    };
    // Each setup removes or adds one obstacle at the shared centre and names the widget that
    // should then be struck. Setups start from the state restored in the loop, so they do not
    // build on one another.
    const Case cases[] = {
        {"higher sort order first", [] {}, "C"},
        {"hidden skipped", [&] { c.gameObject().SetActive(false); }, "B"},
        {"not interactable skipped", [&] { c.interactable = false; }, "B"},
        {"disabled component skipped", [&] { c.SetEnabled(false); }, "B"},
        {"disabled canvas skipped", [&] { top.GetComponent<Canvas>()->SetEnabled(false); }, "B"},
        {"later sibling over earlier", [&] { c.gameObject().SetActive(false); b.gameObject().SetActive(false); }, "A"},
        {"a picture inside a button is the button",
         [&] {
             c.gameObject().SetActive(false);
             iconImage.blocksPointer = true;
         },
         "Icon"},
        {"a blocking backdrop swallows", [&] { veilImage.blocksPointer = true; }, "Veil"},
        {"a plain picture lets it through", [&] { veilImage.blocksPointer = false; c.gameObject().SetActive(false); }, "B"},
        {"nothing at all", [&] { top.SetActive(false); base.SetActive(false); }, ""},
    };
    const Vec2 centre{270, 585};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Everything a setup may change has to be put back here. A new case that alters something
        // else needs its own reset line, or it leaks into the cases after it.
        for (GameObject* o : {&top, &base, &a.gameObject(), &b.gameObject(), &c.gameObject()}) o->SetActive(true);
        for (Button* btn : {&a, &b, &c}) {
            btn->interactable = true;
            btn->SetEnabled(true);
        }
        top.GetComponent<Canvas>()->SetEnabled(true);
        iconImage.blocksPointer = veilImage.blocksPointer = false;
        k.setup();
        EXPECT_EQ(HitName(centre), k.hit);
    }
    // The icon's press goes to the button around it.
    base.SetActive(true);
    c.gameObject().SetActive(false);
    iconImage.blocksPointer = true;
    // The last case left the top canvas hidden, so only the base canvas is tested here. The icon
    // is what is struck, yet the button found is its parent B.
    EXPECT_EQ(HitTest(s(), screen(), centre).button, &b);
    EXPECT_EQ(HitName({10, 10}), "");  // away from every widget
}

// ---- buttons ----

TEST_F(UiFixture, AClickNeedsDownAndUpOnTheSameButton) {
    GameObject& canvas = MakeCanvas("Canvas");
    Button& a = MakeButton(canvas, "A", {-300, 0});
    MakeButton(canvas, "B", {300, 0});
    // A sits at 270 - 150 = 120 px and B at 270 + 150 = 420 px, each 100 px wide, so the third
    // point is clear of both.
    const Vec2 onA{120, 585}, onB{420, 585}, empty{270, 100};

    enum Op { Down, Move, Up, HideA };
    struct Step {
        Op op;
        Vec2 at{0};
    };
    struct Case {
        const char* name;
        // The outer list is frames and the inner one the steps queued before that frame runs, so a
        // case can put a press and a release in one frame or spread them out.
        std::vector<std::vector<Step>> frames;
        std::vector<std::string> expect;
    };
    // A button that got the press also gets the up, wherever the pointer is let go; the click is
    // added only if the release is on that same button. B therefore logs nothing when a press
    // slides onto it, and a press begun on empty space belongs to nobody.
    const Case cases[] = {
        {"down and up on A", {{{Down, onA}}, {{Up, onA}}}, {"A:down", "A:up", "A:click"}},
        {"a tap inside one frame", {{{Down, onA}, {Up, onA}}}, {"A:down", "A:up", "A:click"}},
        {"slid off A onto B", {{{Down, onA}}, {{Move, onB}}, {{Up, onB}}}, {"A:down", "A:up"}},
        {"slid off and back", {{{Down, onA}}, {{Move, empty}}, {{Move, onA}, {Up, onA}}}, {"A:down", "A:up", "A:click"}},
        {"pressed elsewhere, released on A", {{{Down, empty}}, {{Move, onA}}, {{Up, onA}}}, {}},
        {"A hidden while held", {{{Down, onA}}, {{HideA}}, {{Up, onA}}}, {"A:down", "A:up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.gameObject().SetActive(true);
        j.Clear();
        for (const auto& frame : c.frames) {
            for (const Step& st : frame) {
                if (st.op == Down) script.PointerDown(st.at);
                if (st.op == Move) script.PointerMove(st.at);
                if (st.op == Up) script.PointerUp(st.at);
                if (st.op == HideA) a.gameObject().SetActive(false);
            }
            Frame();
        }
        EXPECT_EQ(j.lines, c.expect);
    }
}

TEST_F(UiFixture, PressedAndHoveredStatesFollowThePointer) {
    GameObject& canvas = MakeCanvas("Canvas");
    Button& a = MakeButton(canvas, "A", {-300, 0});
    Button& b = MakeButton(canvas, "B", {300, 0});
    in.QueueMouseMove({120, 585});
    Frame();
    EXPECT_TRUE(a.hovered());
    EXPECT_FALSE(a.pressed());
    in.QueueMouseButton(MouseButton::Primary, true, {120, 585});
    Frame();
    EXPECT_TRUE(a.pressed());
    EXPECT_EQ(a.Tint(), a.pressedTint);
    // Hover follows the position while the press stays with the button that took it, so for a
    // moment A is pressed and B hovered. The release over B ends A's press without pressing B.
    in.QueueMouseMove({420, 585});
    Frame();
    EXPECT_TRUE(a.pressed());  // still holding A's press
    EXPECT_FALSE(a.hovered());
    EXPECT_TRUE(b.hovered());
    in.QueueMouseButton(MouseButton::Primary, false, {420, 585});
    Frame();
    EXPECT_FALSE(a.pressed());
    EXPECT_FALSE(b.pressed());
    // A finger hovers only while it is down.
    script.PointerDown({420, 585});
    script.PointerUp({420, 585});
    Frame();
    EXPECT_FALSE(b.hovered());
}

// The widgets do not hide a press from the game: the intro of the first level
// starts on the first press anywhere. Clicks reach the widgets after the frame's
// ticks, so the tap on the start button is never that first press, even when it
// begins and ends inside one frame.
TEST_F(UiFixture, TheStartTapIsNotTheFirstPressOfTheIntro) {
    struct Phases : Component {
        enum { Menu, Intro, Active } phase = Menu;
        // Reads the input service directly instead of a widget event, so it sees presses that a
        // blocking picture has taken.
        void Tick() override {
            if (phase == Intro && runtime().Service<Input>().PointerPressed()) phase = Active;
        }
    };
    Phases& game = s().CreateObject("GameController").AddComponent<Phases>();
    GameObject& menu = MakeCanvas("Menu");
    Button& start = MakeButton(menu, "Start", {0, 300});
    GameObject& tutorial = MakeCanvas("Tutorial", 5);
    Box(tutorial, "Hint", kCenter, {0, 0}, {1080, 1920}).AddComponent<Image>().blocksPointer = true;
    // Hidden before the start button's centre is asked for below, since the full-size blocking
    // hint on a higher canvas would cover it.
    tutorial.SetActive(false);
    start.onClick.Add([&] {
        game.phase = Phases::Intro;
        menu.SetActive(false);
        tutorial.SetActive(true);
    });
    std::string why;
    const Vec2 onStart = *WidgetCenter(s(), screen(), "Start", why);

    for (bool oneFrame : {false, true}) {
        SCOPED_TRACE(oneFrame ? "tap inside one frame" : "tap over two frames");
        game.phase = Phases::Menu;
        menu.SetActive(true);
        tutorial.SetActive(false);
        script.PointerDown(onStart);
        if (!oneFrame) Frame();
        script.PointerUp(onStart);
        // In the one-frame case the tick sees the press while the phase is still Menu, and the
        // click sets Intro afterwards. Clicks delivered before the ticks would let the same press
        // carry the phase on to Active.
        Frame();
        // A further frame with no new press shows that the old one is not counted again once the
        // phase is Intro.
        Frame();
        EXPECT_EQ(game.phase, Phases::Intro);
        EXPECT_TRUE(tutorial.activeSelf());
        // The next press, on the tutorial's picture, starts the run.
        script.PointerDown(onStart);
        Frame();
        EXPECT_EQ(game.phase, Phases::Active);
        // Lets go before the next round, so that its first PointerDown is a fresh press.
        script.PointerUp(onStart);
        Frame();
    }
}

// ---- sliders ----

struct SliderFixture : UiFixture {
    Slider* slider = nullptr;
    GameObject* handle = nullptr;
    GameObject* fill = nullptr;
    std::vector<float> changes;
    // 800 x 60 units in the middle: 400 px wide from x 70 to 470 on a 540 px screen.
    static constexpr float kLeft = 70, kWidth = 400, kY = 585;

    SliderFixture() {
        GameObject& canvas = MakeCanvas("Canvas");
        GameObject& o = Box(canvas, "Volume", kCenter, {0, 0}, {800, 60});
        o.AddComponent<Image>();
        GameObject& fillArea = s().CreateObject("Fill Area", &o);
        fillArea.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        fill = &s().CreateObject("Fill", &fillArea);
        // Both horizontal anchors start at 0, giving the fill no width; the slider widens it by
        // moving the far anchor to the value's fraction of the track.
        fill->AddComponent<RectTransform>().Stretch({0, 0}, {0, 1});
        GameObject& area = s().CreateObject("Handle Area", &o);
        area.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        handle = &s().CreateObject("Handle", &area);
        // Negative insets push the edges outwards. With both horizontal anchors at one point, 20
        // units on each side make the 40-unit width, or 20 px, centred on the value.
        handle->AddComponent<RectTransform>().Stretch({0, 0}, {0, 1}, {-20, -10}, {-20, -10});  // 40 units wide
        handle->AddComponent<Image>();
        slider = &o.AddComponent<Slider>();
        slider->handle = handle;
        slider->fill = fill;
        slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
    }
    // Turns a fraction of the track into a screen point on its middle line: 0.25 gives 70 + 100 =
    // 170 px.
    Vec2 At(float t) const { return {kLeft + kWidth * t, kY}; }
};

TEST_F(SliderFixture, DraggingMovesTheValueAndTheHandle) {
    script.PointerDown(At(0.25f));  // on the track: the handle jumps to the finger
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_TRUE(slider->dragging());
    script.PointerMove(At(0.75f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FLOAT_EQ(handle->GetComponent<RectTransform>()->anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(PixelRectOf("Handle").center().x, At(0.75f).x);
    // The drag goes on outside the slider and only the horizontal position counts, held to the end
    // of the range. Both moves come out as 1, so they add a single entry to the change list.
    script.PointerMove({1000, 900});  // far off to the right, and off the slider
    script.PointerMove({1200, 900});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    script.PointerUp({1200, 900});
    Frame();
    EXPECT_FALSE(slider->dragging());
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));  // once per change
    // After the release, moves do nothing.
    script.PointerMove(At(0.1f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    // Grabbing the handle off its centre does not make it jump.
    slider->SetValue(0.5f);
    changes.clear();
    // The handle covers 260 to 280 px here, so 275 is a grab 5 px off its centre. That offset is
    // kept for the whole drag: 315 px means 310, which is 0.6. Without it the press alone would
    // already change the value.
    script.PointerDown(At(0.5f) + Vec2{5, 0});
    Frame();
    EXPECT_TRUE(changes.empty());
    script.PointerMove(At(0.6f) + Vec2{5, 0});
    script.PointerUp(At(0.6f) + Vec2{5, 0});
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{0.6f}));
}

TEST_F(SliderFixture, SettingTheValueClampsAndFiresOnlyOnChange) {
    // The second 0.5 is no change; 7 is held to 1, which makes the following 1 no change either;
    // -3 is held to 0. Five calls thus give three events.
    slider->SetValue(0.5f);
    slider->SetValue(0.5f);
    slider->SetValue(7);
    slider->SetValue(1);
    slider->SetValue(-3);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    slider->SetValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(changes.size(), 3u);

    std::vector<std::string> lines;
    // The sink writes to a local list, so the old one must be put back before the test ends, or
    // later messages would go to a list that no longer exists.
    auto old = log::SetSink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
    log::SetEcho(false);
    // Clamping cannot bring NaN into the range, so it is refused: the value stays and one line is
    // logged.
    slider->SetValue(std::nanf(""));
    log::SetEcho(true);
    log::SetSink(old);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(lines.size(), 1u);

    // Whole numbers: rounded, and a drag fires only when the number changes.
    changes.clear();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    // On a range of 0 to 10, the first two points come to about 3 and the last to about 7, with or
    // without an offset from grabbing the handle off centre. Only the step from 3 to 7 fires; the
    // 3 in the list comes from SetValue above.
    script.PointerDown(At(0.31f));
    script.PointerMove(At(0.33f));
    script.PointerMove(At(0.72f));
    script.PointerUp(At(0.72f));
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{3, 7}));
    // A range without a whole number in it keeps the clamped value.
    slider->minValue = 0.2f;
    slider->maxValue = 0.8f;
    // Held to 0.8 first; rounding that to 1 would leave the range, so the rounding is dropped.
    slider->SetValue(0.9f);
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
}

TEST_F(SliderFixture, ANonInteractableSliderIgnoresThePointer) {
    slider->interactable = false;
    script.PointerDown(At(0.8f));
    script.PointerUp(At(0.8f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // Made non-interactable mid-drag, it lets go.
    slider->interactable = true;
    script.PointerDown(At(0.4f));
    Frame();
    // Switched off before the move is handled, so the value stays at the 0.4 of the last frame and
    // never reaches 0.9.
    slider->interactable = false;
    script.PointerMove(At(0.9f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_FALSE(slider->dragging());
}

// ---- scripts tap widgets by name ----

TEST_F(UiFixture, WidgetCentresForScriptsAndWhyNot) {
    GameObject& canvas = MakeCanvas("Canvas");
    MakeButton(canvas, "Play", {0, 500}, {400, 160});
    MakeButton(canvas, "Hidden", {0, 0}).gameObject().SetActive(false);
    MakeButton(canvas, "Locked", {-300, -500}).interactable = false;
    MakeButton(canvas, "Under", {300, -500});
    // Added after the button at the same place and larger than it, so it lies on top there, while
    // the other widgets stay clear of it.
    Box(canvas, "Cover", kCenter, {300, -500}, {300, 300}).AddComponent<Image>().blocksPointer = true;
    MakeButton(canvas, "Away", {5000, 0});
    GameObject& label = s().CreateObject("Label Canvas");
    label.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    Box(label, "Level Label", kCenter, {0, 0}, {100, 50});
    s().CreateObject("Loose");

    std::string why;
    auto c = WidgetCenter(s(), screen(), "Play", why);
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(*c, Vec2(270, 585 + 250));

    // One widget for each reason a scripted tap is refused. The wording is compared in full, so
    // changing a message means changing it here too. The point given for Away is 270 + 5000 * 0.5
    // = 2770 px.
    const std::pair<const char*, const char*> failures[] = {
        {"Nope", "no object named \"Nope\""},
        {"Hidden", "widget \"Hidden\" is hidden"},
        {"Locked", "widget \"Locked\" is not interactable"},
        {"Under", "widget \"Under\" is covered at its centre by \"Cover\""},
        {"Away", "widget \"Away\" lies off the screen at (2770, 585)"},
        {"Level Label", "\"Level Label\" is on a world-space canvas, which takes no taps"},
        {"Loose", "\"Loose\" is not on a shown canvas"},
    };
    for (auto [name, reason] : failures) {
        // Emptied each time so that a reason left from the row before cannot pass for this one.
        why.clear();
        EXPECT_FALSE(WidgetCenter(s(), screen(), name, why)) << name;
        EXPECT_EQ(why, reason);
    }

    // A scripted tap on the centre clicks it, through the real input path.
    script.PointerDown(*c);
    Frame();
    script.PointerUp(*c);
    Frame();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Play:down", "Play:up", "Play:click"}));
}

TEST_F(UiFixture, EveryLoadedSceneGetsOneUiSystem) {
    UiSystem::Install(t.runtime);  // again: no second system
    t.runtime.RegisterScene("Other", [](Scene&) {});
    t.runtime.LoadSceneNow("Other");
    ASSERT_TRUE(t.runtime.scene().HasSystem<UiSystem>());
    GameObject& canvas = MakeCanvas("Canvas");
    MakeButton(canvas, "A", {0, 0});
    script.PointerDown({270, 585});
    script.PointerUp({270, 585});
    Frame();
    // HasSystem cannot tell one system from two, but a second one would handle the same tap again
    // and each event would appear twice.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A:down", "A:up", "A:click"}));  // once each
}

}  // namespace
}  // namespace rw
