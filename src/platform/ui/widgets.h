#pragma once
// Widgets as state and behaviour: what they show, what they do when the pointer
// reaches them. Drawing is the renderer's; the UI system delivers the pointer.
// A widget is visible while its object is active in the hierarchy (and its
// component enabled), and laid out by the RectTransform on the same object.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/canvas.h"

namespace rw {

class GameObject;
struct Screen;

// Handlers bound by content (a menu's public methods). Each call runs the
// handlers bound when it began, in binding order.
template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;
    void Add(Handler h) {
        if (h) handlers_.push_back(std::move(h));
    }
    void Clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }
    void Invoke(Args... args) const {
        const std::vector<Handler> bound = handlers_;  // a handler may bind or clear
        for (const Handler& h : bound) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

// A coloured, optionally textured rectangle.
class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;       // texture name; empty draws plain colour
    float cornerRadius = 0;   // canvas units; 0 draws square corners
    // Takes presses over it so that nothing below gets them (a modal backdrop).
    // A press on it still reaches a button or slider it belongs to.
    bool blocksPointer = false;
    // Drawing only: a soft shadow this many canvas units below it, a darkening
    // towards the bottom edge (0 flat to 1 strong; below 0 the top darkens instead),
    // and an outline around it.
    float shadow = 0;
    float shade = 0;
    float outlineWidth = 0;  // canvas units
    Color outlineColor{1, 1, 1, 1};
};
using Panel = Image;

class Text : public Component {
public:
    enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    std::string text;
    float fontSize = 48;  // canvas units
    Color color{1, 1, 1, 1};
    Align alignment = Align::Center;
    bool bold = false;

    void SetText(std::string t) { text = std::move(t); }
};

class Button : public Component {
public:
    bool interactable = true;
    UiEvent<> onClick;        // down and up both on this button
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;    // also when the pointer has slid off it

    // Tints the renderer multiplies into the button's image.
    Color normalTint{1, 1, 1, 1};
    Color hoveredTint{0.96f, 0.96f, 0.96f, 1};
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    // It took the pointer's press, and the pointer is still down.
    bool pressed() const { return pressed_; }
    // The pointer is over it with nothing above taking it.
    bool hovered() const { return hovered_; }
    Color Tint() const;

    void OnDisable() override;

private:
    friend class UiSystem;
    bool pressed_ = false;
    bool hovered_ = false;
};

// A horizontal slider, left to right. Its track is the rectangle of the handle's
// parent (the handle area) when a handle is set, else its own.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<GameObject> handle;  // its anchors' x follows the value
    Ref<GameObject> fill;    // its right anchor follows the value
    UiEvent<float> onValueChanged;

    float value() const;
    // Clamped into [minValue, maxValue] (rounded with wholeNumbers); fires
    // onValueChanged only when the value changes. NaN is refused with a log line.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    bool dragging() const { return dragging_; }

    std::optional<Rect> TrackPixelRect(const Screen& screen) const;
    // Places the handle and the fill for the value.
    void UpdateVisuals();

    void OnEnable() override { UpdateVisuals(); }
    void OnDisable() override { dragging_ = false; }

private:
    friend class UiSystem;
    float Clamp(float v) const;
    bool Set(float v, bool notify);

    float value_ = 0;
    bool dragging_ = false;
    float grabOffset_ = 0;  // pixels from the handle's centre to where it was grabbed
};

}  // namespace rw
