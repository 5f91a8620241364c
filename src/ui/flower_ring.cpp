/*
 * Builds a circle of small images on a world-space canvas and recolours them as the flower's
 * progress moves. OnFirstRun makes the dots once; LateTick turns the progress into a dot count
 * through LitDots and repaints only when that count differs from the last one painted.
 */
#include "ui/flower_ring.h"

#include <cmath>
#include <string>

#include "farm/flower.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw {

int FlowerRing::LitDots(float fraction, int count) {
    // Written as a negated test so that a NaN fraction also lights nothing.
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return count;
    // The last dot waits for the blossom itself.
    const int n = static_cast<int>(std::floor(fraction * static_cast<float>(count)));
    // With 16 dots, 0.5 lights 8 and 0.99 lights floor(15.84) = 15.
    return n < count ? n : count - 1;
}

void FlowerRing::OnFirstRun() {
    Scene& s = scene();
    Canvas& canvas = gameObject().AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = Vec2(canvasSize);
    canvas.worldUnitsPerUnit = worldUnitsPerUnit;
    for (int i = 0; i < dotCount; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(dotCount);
        GameObject& o = s.CreateObject("GrowthDot" + std::to_string(i), &gameObject());
        // Dot 0 lands at (0, -radius) and dot 4 of 16 at (radius, 0).
        o.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {radius * std::sin(a), -radius * std::cos(a)}, Vec2(dotSize));
        Image& dot = o.AddComponent<Image>();
        dot.color = unlit;
        dot.cornerRadius = dotSize / 2;
        dots.push_back(&dot);
    }
}

void FlowerRing::LateTick() {
    if (!flower) return;
    const int n = LitDots(flower->BlossomProgress(), static_cast<int>(dots.size()));
    // lit_ starts at -1, which no count equals, so the first pass paints.
    if (n == lit_) return;  // most frames: nothing to do
    lit_ = n;
    for (int i = 0; i < static_cast<int>(dots.size()); ++i)
        if (Image* d = dots[i].get()) d->color = i < n ? lit : unlit;
}

}  // namespace rw
