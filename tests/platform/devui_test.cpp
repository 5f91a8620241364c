// The developer interface's pass: what it records, what it hands its drawer, and
// presses by label from tests and scripts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/devui.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

// Shows what it is told to; counts its clicks.
struct Tools : DevGuiComponent {
    std::vector<std::string> buttons{"A", "B"};
    std::vector<std::string> clicked;
    bool throws = false;
    // Runs once per pass. Buttons are shown in vector order and a label may occur twice; Button
    // returns true in the pass where it is clicked.
    void OnGui(DevUi& gui) override {
        gui.SetFontSize(20);
        gui.BeginArea(5, 6, 100, 200);
        for (const auto& b : buttons)
            if (gui.Button(b)) clicked.push_back(b);
        gui.Label("note");
        // Thrown while the area is still open, so EndArea below is not reached and closing it
        // falls to the pass.
        if (throws) throw std::runtime_error("boom");
        gui.EndArea();
    }
};

// Records the calls a drawer gets; clicks what it is told.
struct FakeDrawer : DevUiDrawer {
    std::vector<std::string> calls;
    std::string click;
    void BeginPass(int w, int h) override { calls.push_back("pass " + std::to_string(w) + "x" + std::to_string(h)); }
    // Records the bottom edge, not the height: an area at y = 6 with height 200 gives 206.
    void BeginArea(const Rect& r, int i) override { calls.push_back("area " + std::to_string(i) + " " + std::to_string(int(r.max.y))); }
    bool Button(const std::string& l, float size, Color) override {
        calls.push_back("button " + l + " " + std::to_string(int(size)));
        // Returning true is how a drawer reports a click; an empty click string matches neither of
        // the default buttons.
        return l == click;
    }
    void Label(const std::string& t, float, Color) override { calls.push_back("label " + t); }
    void EndArea() override { calls.push_back("end area"); }
    void EndPass() override { calls.push_back("end pass"); }
};

struct DevUiFixture : ::testing::Test {
    test::TestRuntime t;
    // Separate from the runtime's own DevUi service, so the passes it counts are those the test
    // asks for through Pass.
    DevUi gui;
    Tools* tools = nullptr;
    Screen screen{300, 400};
    void SetUp() override { tools = &t.scene().CreateObject("tools").AddComponent<Tools>(); }
    // Without a drawer the pass still runs and is recorded, and clicks can come only from Press.
    void Pass(DevUiDrawer* d = nullptr) { gui.RunPass(t.scene(), screen, d); }
};

TEST_F(DevUiFixture, APressGoesToTheNextPassOnlyAndToTheFirstButtonOfItsLabel) {
    tools->buttons = {"A", "B", "A"};
    // Both presses wait until the next pass, which sorts them into taken and missed by whether a
    // button with that label was shown.
    gui.Press("A");
    gui.Press("Nope");
    Pass();
    EXPECT_EQ(tools->clicked, std::vector<std::string>{"A"});  // once, the first "A"
    EXPECT_EQ(gui.pressesTaken(), std::vector<std::string>{"A"});
    EXPECT_EQ(gui.pressesMissed(), std::vector<std::string>{"Nope"});
    Pass();  // presses do not linger
    EXPECT_EQ(tools->clicked.size(), 1u);
    EXPECT_TRUE(gui.pressesMissed().empty());
    EXPECT_EQ(gui.Buttons(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(gui.LabelStartingWith("no"), "note");
    EXPECT_FALSE(gui.LabelStartingWith("x"));
    // The record outlives its pass. The area is kept as corners: (5, 6) plus 100 by 200 gives
    // (105, 206).
    EXPECT_EQ(gui.lastPass()[0].area, (Rect{{5, 6}, {105, 206}}));
    EXPECT_EQ(gui.lastPass()[1].fontSize, 20);
}

TEST_F(DevUiFixture, TheDrawerSeesThePassAndItsClicksCount) {
    FakeDrawer d;
    d.click = "B";
    Pass(&d);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"pass 300x400", "area 0 206", "button A 20", "button B 20", "label note",
                                                 "end area", "end pass"}));
    EXPECT_EQ(tools->clicked, std::vector<std::string>{"B"});
}

TEST_F(DevUiFixture, HiddenOrDisabledToolsShowNothingAndCallsOutsideAPassDoNothing) {
    tools->SetEnabled(false);
    Pass();
    EXPECT_TRUE(gui.lastPass().empty());
    // A pass counts even when no component shows anything.
    EXPECT_EQ(gui.passes(), 1);
    EXPECT_FALSE(gui.Button("A"));
    gui.Label("stray");
    EXPECT_TRUE(gui.lastPass().empty());
}

TEST_F(DevUiFixture, AThrowingToolStillEndsTheDrawersPass) {
    FakeDrawer d;
    tools->throws = true;
    EXPECT_THROW(Pass(&d), std::runtime_error);
    // Guards the index below: with fewer than two calls, size() - 2 would wrap round, as the size
    // is unsigned.
    ASSERT_GE(d.calls.size(), 2u);
    // The order matters: the area left open by the throw is closed first, then the pass, so the
    // drawer sees balanced calls.
    EXPECT_EQ(d.calls[d.calls.size() - 2], "end area");
    EXPECT_EQ(d.calls.back(), "end pass");
    EXPECT_FALSE(gui.inPass());
    tools->throws = false;
    Pass(&d);  // and the next pass runs as usual
    // Two, not four: the record starts afresh and keeps nothing from the pass that threw.
    EXPECT_EQ(gui.Buttons().size(), 2u);
}

TEST(HeadlessBackend, RunsThePassInTheRenderStep) {
    test::TestRuntime t([](Scene& s) { s.CreateObject("tools").AddComponent<Tools>(); });
    t.runtime.SetBackend(std::make_unique<HeadlessBackend>());
    // Here the runtime's own service is used, since the frame, not the test, has to run the pass.
    DevUi& gui = t.runtime.Service<DevUi>();
    gui.Press("B");
    t.Frames(1);
    // One frame gives exactly one pass, and the press queued before that frame reaches it.
    EXPECT_EQ(gui.passes(), 1);
    EXPECT_EQ(t.scene().FindObjectOfType<Tools>()->clicked, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace rw
