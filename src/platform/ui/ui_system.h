#pragma once
// The UI system: each frame it replays the pointer's events of the frame against
// the screen widgets, top-most first, and delivers presses, releases, clicks and
// slider drags.
//
// When: after the frame ticks and routines (the Animate stage), not before them.
// A click therefore never lets the press that made it reach the state it switches
// into: a tap on the start button that lands within one frame enters the intro,
// and the intro still waits for a fresh press to start the run.
//
// The game's own pointer reads are not filtered: a press that a widget takes is
// still a press to Input. The first-level intro starts the run on the first press
// anywhere, over its hint pictures too, and the shop's tile taps go through the
// panel around the farm preview; both rely on that.
//
// A scene system rather than a component on each canvas: it runs at one fixed
// place of the frame whatever order content made its components in, and it sees
// every canvas at once to sort them.
//
// Only screen-space canvases take the pointer; world-space canvases carry labels.
// The pointer-up goes to the widget that took the press even if it was hidden in
// between (a held arrow never stays held); the click needs the release over the
// same button, still visible and interactable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw {

class Input;
class Runtime;

// A visible object under a canvas, where it lies.
struct UiElement {
    GameObject* object;
    UiPlacement placement;
};

enum class UiSpace { Screen, World };

// Every visible object under the enabled canvases of one kind, in drawing order:
// canvases by sort order (ties in creation order), each tree parent first, then
// its children in order. Later elements are drawn over earlier ones.
std::vector<UiElement> UiDrawOrder(const Scene& scene, const Screen& screen, UiSpace space = UiSpace::Screen);

// The top-most widget under a pixel: a button or slider that is visible and
// interactable, or an image that blocks the pointer (then `button` and `slider`
// are its nearest such ancestor, or null). Hidden and non-interactable widgets
// are passed over. Empty (`object` null) when nothing takes the pointer there.
struct UiHit {
    GameObject* object = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};
UiHit HitTest(const Scene& scene, const Screen& screen, Vec2 pixel);

// The pixel centre of the visible screen widget named `name`, for scripts that
// tap it. Nullopt, with a one-line reason in `why`, when there is no such
// object, it is hidden, not on a screen canvas, off the screen, or (for a button
// or slider) not interactable or covered at its centre by another widget.
std::optional<Vec2> WidgetCenter(const Scene& scene, const Screen& screen, std::string_view name, std::string& why);

class UiSystem : public SceneSystem {
public:
    UiSystem(Scene& scene, Input& input);
    // A UI system for every scene (the loaded one included), on the runtime's Input
    // (installed first). Safe to call again.
    static void Install(Runtime& runtime);

    void Animate(float dt) override;

    // The button holding the current press, or the slider being dragged.
    Button* pressedButton() const { return pressed_.get(); }
    Slider* draggedSlider() const { return dragged_.get(); }

private:
    void Down(Vec2 p, const Screen& screen);
    void Move(Vec2 p, const Screen& screen);
    void Up(Vec2 p, const Screen& screen);
    void Drag(Slider& s, Vec2 p, const Screen& screen);
    void EndDrag();
    void UpdateHover(const Screen& screen);

    Scene& scene_;
    Input& input_;
    Ref<Button> pressed_;
    Ref<Slider> dragged_;
    Ref<Button> hovered_;
};

}  // namespace rw
