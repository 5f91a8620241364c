#include "ui/flower_ring.h"

#include <cmath>

#include "farm/flower.h"
#include "platform/ui/widgets.h"

namespace rw {

int FlowerRing::LitDots(float fraction, int count) {
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return count;
    // The last dot waits for the blossom itself.
    const int n = static_cast<int>(std::floor(fraction * static_cast<float>(count)));
    return n < count ? n : count - 1;
}

void FlowerRing::LateTick() {
    if (!flower) return;
    const int n = LitDots(flower->BlossomProgress(), static_cast<int>(dots.size()));
    if (n == lit_) return;  // most frames: nothing to do
    lit_ = n;
    for (int i = 0; i < static_cast<int>(dots.size()); ++i)
        if (Image* d = dots[i].get()) d->color = i < n ? lit : unlit;
}

}  // namespace rw
