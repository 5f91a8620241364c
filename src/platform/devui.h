#pragma once
// The developer's immediate-mode interface: components that derive from
// DevGuiComponent describe their tools in OnGui on every pass (an area, buttons,
// labels), and a button's call returns true in the pass it was clicked.
//
// Game code sees only this header. In a window the pass is drawn with Dear ImGui
// over the screen (a DevUiDrawer the window backend plugs in); headless it is only
// recorded. Either way tests and scripts can press a button by its label, and read
// back what the last pass showed.
//
// The pass runs in the render step of the frame, after the screen UI, once per frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"

namespace rw {

class DevUi;

// A component with developer tools to show; OnGui runs in every pass while it is
// active and enabled, in creation order.
class DevGuiComponent : public Component {
public:
    virtual void OnGui(DevUi& gui) = 0;
};

// One thing a pass showed, in the order it was shown.
struct DevUiItem {
    enum class Kind { Area, Button, Label };
    Kind kind;
    std::string text;  // the button's or the label's text; empty for an area
    Rect area;         // Area: where it lies, in screen pixels
    float fontSize = 0;
    Color color;
};

// What draws a pass (Dear ImGui in the window). Sizes are screen pixels.
class DevUiDrawer {
public:
    virtual ~DevUiDrawer() = default;
    virtual void BeginPass(int screenWidth, int screenHeight) = 0;
    virtual void BeginArea(const Rect& area, int index) = 0;
    // True when the pointer clicked it.
    virtual bool Button(const std::string& label, float fontSize, Color color) = 0;
    virtual void Label(const std::string& text, float fontSize, Color color) = 0;
    virtual void EndArea() = 0;
    virtual void EndPass() = 0;
};

class DevUi {
public:
    static constexpr float kDefaultFontSize = 16;

    // ---- for OnGui ----
    // Style of what follows, until the end of the pass.
    void SetFontSize(float pixels);
    void SetColor(Color color);
    // Buttons and labels between BeginArea and EndArea are stacked top to bottom in
    // the area, as wide as it is. Outside an area they stack from the top left.
    void BeginArea(float x, float y, float width, float height);
    void EndArea();
    bool Button(const std::string& label);
    void Label(const std::string& text);

    // ---- for backends ----
    // One pass over the scene's developer tools; `drawer` null records only.
    void RunPass(Scene& scene, const Screen& screen, DevUiDrawer* drawer);
    bool inPass() const { return inPass_; }

    // ---- for tests and scripts ----
    // The next pass's first Button(label) returns true, as if it were clicked.
    void Press(const std::string& label);
    // Of the presses asked for before the last pass: those a button took, and those
    // no button of that label was there to take (they are dropped).
    const std::vector<std::string>& pressesTaken() const { return taken_; }
    const std::vector<std::string>& pressesMissed() const { return missed_; }
    // What the last pass showed.
    const std::vector<DevUiItem>& lastPass() const { return shown_; }
    std::vector<std::string> Buttons() const;
    // The text of the first label starting with `prefix`.
    std::optional<std::string> LabelStartingWith(std::string_view prefix) const;
    long long passes() const { return passes_; }
    // Told of every button that answered a click or a press, in the pass it did.
    std::function<void(const std::string& label)> onPressed;

private:
    std::vector<DevUiItem> building_, shown_;
    std::vector<DevGuiComponent*> guis_;  // a pass's, kept: every frame has one
    std::vector<std::string> pending_, claimed_, taken_, missed_;
    DevUiDrawer* drawer_ = nullptr;
    float fontSize_ = kDefaultFontSize;
    Color color_{1, 1, 1, 1};
    int areas_ = 0;
    bool inArea_ = false;
    bool inPass_ = false;
    long long passes_ = 0;
};

// The headless backend: no window, no sound, no pixels; its render step runs the
// developer interface pass on the runtime's DevUi, recording what it shows.
class HeadlessBackend : public Backend {
public:
    void Render(Runtime& runtime, Scene& scene) override;
    bool Shows() const override { return false; }
};

}  // namespace rw
