/*
 * Picks a button's tint and keeps a slider's value, handle and fill in step. Scripted changes and
 * drags both go through Set, which clamps, moves the visuals and only then calls the listeners.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

// ---- Button ----

Color Button::Tint() const {
    if (!interactable) return disabledTint;
    if (pressed_) return pressedTint;
    if (hovered_) return hoveredTint;
    return normalTint;
}

void Button::OnDisable() {
    // A hidden button holds no press; the system still sends the pointer-up.
    pressed_ = false;
    hovered_ = false;
}

// ---- Slider ----

float Slider::Clamp(float v) const {
    // Reversed limits are sorted first, since std::clamp needs lo <= hi. With wholeNumbers and a
    // range of 0.5 to 2.5, 2.5 rounds to 3 and is brought back to 2.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Rounded to a whole number inside the range; a range holding none keeps v.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi)) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

// Clamped on each read too, because the limits are public and may change after value_ was stored.
float Slider::value() const { return Clamp(value_); }

bool Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        log::Error("slider \"" + gameObject().name() + "\": value is not a number");
        return false;
    }
    const float before = value();
    value_ = Clamp(v);
    UpdateVisuals();
    if (value_ == before) return false;
    if (notify) onValueChanged.Invoke(value_);
    return true;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return SetValue(t);
    // Works for reversed limits as well: from 10 to 0, t = 0.25 gives 7.5, which normalizedValue
    // turns back into 0.25.
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

std::optional<Rect> Slider::TrackPixelRect(const Screen& screen) const {
    if (GameObject* h = handle.get())
        if (GameObject* area = h->parent(); area && area->GetComponent<RectTransform>())
            return area->GetComponent<RectTransform>()->PixelRect(screen);
    if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->PixelRect(screen);
    return std::nullopt;
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (GameObject* h = handle.get())
        if (auto* rt = h->GetComponent<RectTransform>()) rt->anchorMin.x = rt->anchorMax.x = t;
    // Only the right anchor moves, so the fill grows from wherever its left anchor was set.
    if (GameObject* f = fill.get())
        if (auto* rt = f->GetComponent<RectTransform>()) rt->anchorMax.x = t;
}

}  // namespace rw
