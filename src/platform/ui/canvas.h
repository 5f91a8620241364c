#pragma once
// Screen UI layout: a canvas lays its widgets out against a reference resolution;
// each widget's RectTransform places its rectangle inside its parent's.
//
// Canvas units are reference pixels. Rectangles have their origin at the top left
// and y growing downwards, as screen pixels do, so anchor (0, 0) is the top-left
// corner of the parent and (1, 1) the bottom-right.
#include <optional>

#include "platform/component.h"
#include "platform/math.h"

namespace rw {

struct Screen;

struct Rect {
    Vec2 min{0};  // top left
    Vec2 max{0};  // bottom right
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps a layout space to canvas units: p -> p * scale + offset (local scales
// about pivots; UI rotation is not supported).
struct UiMapping {
    Vec2 scale{1};
    Vec2 offset{0};
    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    Rect Apply(const Rect& r) const;
    // This mapping after a scale of `s` about `pivot` (in this layout space).
    UiMapping ScaledAbout(Vec2 pivot, Vec2 s) const;
};

class RectTransform;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpace, WorldSpace };
    // Expand: the whole reference area always fits on the screen and the canvas
    // grows along the screen's longer side; a portrait layout stays whole and
    // readable on tall phones, squat tablets and landscape windows alike.
    // MatchWidthOrHeight: scale by width (match 0), height (match 1), or a blend
    // between them in log space.
    enum class ScaleMode { Expand, MatchWidthOrHeight };

    RenderMode renderMode = RenderMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};
    ScaleMode scaleMode = ScaleMode::Expand;
    float match = 0;  // MatchWidthOrHeight only
    int sortOrder = 0;  // higher sorts draw over lower ones and take the pointer first
    // World space: the canvas is referenceResolution units big, centred on its
    // object, in the object's local x-y plane; one canvas unit is this many local units.
    float worldUnitsPerUnit = 0.01f;

    // Screen pixels per canvas unit (1 in world space).
    float ScaleFactor(const Screen& screen) const;
    // The canvas's own rectangle in canvas units, from (0, 0).
    Rect CanvasRect(const Screen& screen) const;
    // World space: a canvas point to a world position (the canvas's y grows down,
    // the object's local y up).
    Vec3 CanvasPointToWorld(Vec2 canvasPoint) const;

    // The outermost canvas above `object` (or on it); nested canvases belong to it.
    static Canvas* RootOf(const GameObject& object);
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    // From the anchors' reference point (between anchorMin and anchorMax, weighted by
    // the pivot) to the pivot, in canvas units.
    Vec2 anchoredPosition{0};
    // Added to the span of the anchors: with anchorMin == anchorMax this is the size.
    Vec2 sizeDelta{100, 100};

    // A fixed-size box at one anchor point.
    RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = Vec2{0.5f});
    // A box stretched between two anchor points, inset from them by `insetMin`
    // (left, top) and `insetMax` (right, bottom).
    RectTransform& Stretch(Vec2 min, Vec2 max, Vec2 insetMin = Vec2{0}, Vec2 insetMax = Vec2{0});

    // The rectangle inside a parent rectangle, before the object's scale.
    Rect LayoutIn(const Rect& parent) const;
    // Where it lies on its canvas, in canvas units, with the local scale of it and
    // its ancestors applied about their pivots. Nullopt when not under a canvas.
    std::optional<Rect> CanvasRect(const Screen& screen) const;
    // In screen pixels; nullopt when not under a screen-space canvas.
    std::optional<Rect> PixelRect(const Screen& screen) const;
};

// Where a UI object lies. `layout` is its rectangle in its parent's layout space,
// before scale; `mapping` takes its own layout space (where its children are laid
// out) to canvas units. An object without a RectTransform takes its parent's.
struct UiPlacement {
    const Canvas* canvas = nullptr;  // the root canvas
    Rect layout;
    UiMapping mapping;
    Rect canvasRect;    // canvas units, scale applied
    Rect pixelRect;     // screen pixels (meaningful for screen-space canvases)
    float scaleFactor = 1;
};

// Nullopt when the object is not under an enabled canvas.
std::optional<UiPlacement> PlaceOnCanvas(const GameObject& object, const Screen& screen);
// The placement of a direct child, from its parent's.
UiPlacement PlaceChild(const UiPlacement& parent, const GameObject& child);
// The placement of a root canvas's own object.
UiPlacement PlaceCanvas(const Canvas& canvas, const Screen& screen);

}  // namespace rw
