/*
 * Works out where a UI object lies, in canvas units and in pixels. PlaceOnCanvas finds the
 * outermost canvas, places it with PlaceCanvas, then goes down to the object with PlaceChild, each
 * step building on its parent's placement. CanvasRect and PixelRect on RectTransform each read one
 * part of that result, which is computed afresh on every call.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

// ---- Canvas ----

float Canvas::ScaleFactor(const Screen& screen) const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    // Keeps zero sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 || screen.height <= 0) return 1;
    const float sx = screen.width / referenceResolution.x;
    const float sy = screen.height / referenceResolution.y;
    // The smaller ratio leaves at least the reference size on both axes: 800x600 on a 1600x900
    // screen gives 1.5, a canvas about 1067 by 600.
    if (scaleMode == ScaleMode::Expand) return std::min(sx, sy);
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving as opposites: ratios 2 and 0.5 at match 0.5
    // give 1, where a plain average gives 1.25.
    return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
}

Rect Canvas::CanvasRect(const Screen& screen) const {
    if (renderMode == RenderMode::WorldSpace) return Rect{Vec2{0}, referenceResolution};
    const float s = ScaleFactor(screen);
    return Rect{Vec2{0}, Vec2{screen.width / s, screen.height / s}};
}

Vec3 Canvas::CanvasPointToWorld(Vec2 p) const {
    const Vec2 c = p - referenceResolution * 0.5f;
    // Canvas y grows downwards, hence the sign change. The centre of the reference area lands on
    // the object's origin.
    return gameObject().TransformPoint(Vec3{c.x * worldUnitsPerUnit, -c.y * worldUnitsPerUnit, 0});
}

Canvas* Canvas::RootOf(const GameObject& object) {
    // The walk doesn't stop at the first canvas, so the outermost one wins.
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

// ---- RectTransform ----

RectTransform& RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    pivot = pivotAt;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

RectTransform& RectTransform::Stretch(Vec2 min, Vec2 max, Vec2 insetMin, Vec2 insetMax) {
    anchorMin = min;
    anchorMax = max;
    // Rect min = anchor min + insetMin, rect max = anchor max - insetMax.
    sizeDelta = -(insetMin + insetMax);
    pivot = Vec2{0.5f};
    // In a parent 100 wide, full stretch with insets 10 and 20 gives size delta -30 and position
    // -5; LayoutIn turns these into 10 to 80.
    anchoredPosition = (insetMin - insetMax) * 0.5f;
    return *this;
}

Rect RectTransform::LayoutIn(const Rect& parent) const {
    const Vec2 ps = parent.size();
    const Vec2 aMin = parent.min + ps * anchorMin;
    const Vec2 aMax = parent.min + ps * anchorMax;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    // The pivot fraction serves twice: here within the anchor span, then below within the
    // rectangle itself.
    const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    const Vec2 min = pivotAt - size * pivot;
    return Rect{min, min + size};
}

std::optional<Rect> RectTransform::CanvasRect(const Screen& screen) const {
    auto placed = PlaceOnCanvas(gameObject(), screen);
    if (!placed) return std::nullopt;
    return placed->canvasRect;
}

std::optional<Rect> RectTransform::PixelRect(const Screen& screen) const {
    auto placed = PlaceOnCanvas(gameObject(), screen);
    // A world-space canvas has scale factor 1, so its pixelRect would only repeat canvas units.
    if (!placed || placed->canvas->renderMode != Canvas::RenderMode::ScreenSpace) return std::nullopt;
    return placed->pixelRect;
}

// ---- UiMapping ----

Rect UiMapping::Apply(const Rect& r) const {
    // A negative scale swaps the corners, so they are sorted again.
    const Vec2 a = Apply(r.min), b = Apply(r.max);
    return Rect{glm::min(a, b), glm::max(a, b)};
}

UiMapping UiMapping::ScaledAbout(Vec2 pivot, Vec2 s) const {
    // q -> this(pivot + (q - pivot) * s)
    UiMapping m;
    m.scale = scale * s;
    // Keeps the pivot still: from an identity mapping, pivot 50 and scale 2 give offset -50, and
    // 50 maps to 50.
    m.offset = Apply(pivot - pivot * s);
    return m;
}

// ---- placement ----

UiPlacement PlaceCanvas(const Canvas& canvas, const Screen& screen) {
    UiPlacement p;
    p.canvas = &canvas;
    p.scaleFactor = canvas.ScaleFactor(screen);
    p.layout = p.canvasRect = canvas.CanvasRect(screen);
    p.pixelRect = Rect{p.canvasRect.min * p.scaleFactor, p.canvasRect.max * p.scaleFactor};
    return p;
}

UiPlacement PlaceChild(const UiPlacement& parent, const GameObject& child) {
    const auto* rt = child.GetComponent<RectTransform>();
    // An object without a RectTransform passes its parent's placement on, and its own scale is
    // ignored.
    if (!rt) return parent;
    UiPlacement p = parent;
    // Children are laid out inside the parent's rectangle before its scale, in the
    // same space, and `parent.mapping` takes that space to canvas units.
    p.layout = rt->LayoutIn(parent.layout);
    const Vec3 s = child.localScale();
    const Vec2 pivotAt = p.layout.min + p.layout.size() * rt->pivot;
    p.mapping = parent.mapping.ScaledAbout(pivotAt, Vec2{s.x, s.y});
    p.canvasRect = p.mapping.Apply(p.layout);
    p.pixelRect = Rect{p.canvasRect.min * p.scaleFactor, p.canvasRect.max * p.scaleFactor};
    return p;
}

std::optional<UiPlacement> PlaceOnCanvas(const GameObject& object, const Screen& screen) {
    const Canvas* root = Canvas::RootOf(object);
    if (!root || !root->enabled()) return std::nullopt;
    // The chain from the canvas's object down to this one.
    std::vector<const GameObject*> chain;
    // Ends at the canvas because RootOf found it on this same chain. It is collected upwards and
    // applied in reverse, as a child needs its parent's placement first.
    for (const GameObject* o = &object; o != &root->gameObject(); o = o->parent()) chain.push_back(o);
    UiPlacement p = PlaceCanvas(*root, screen);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = PlaceChild(p, **it);
    return p;
}

}  // namespace rw
