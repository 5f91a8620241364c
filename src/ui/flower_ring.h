#pragma once
// A ring under a farm flower that fills, dot by dot round the clock, as the flower
// nears its blossom; it starts empty again after each blossom.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class Flower;
class Image;

class FlowerRing : public Component {
public:
    Ref<Flower> flower;
    int dotCount = 16;
    float canvasSize = 240;          // the ring's own world-space canvas, square
    float worldUnitsPerUnit = 0.0075f;
    float radius = 100;   // canvas units of the ring's canvas, about its centre
    float dotSize = 36;
    Color lit{1.0f, 0.80f, 0.10f, 1};
    Color unlit{1, 1, 1, 0.6f};

    // Its canvas and dots are made when the ring is first shown (the farm is hidden
    // during the run, so a run pays nothing for them).
    void OnFirstRun() override;
    void LateTick() override;

    // How many of `count` dots a growth fraction lights: none at 0, all only at 1.
    static int LitDots(float fraction, int count);
    int litDots() const { return lit_; }

private:
    std::vector<Ref<Image>> dots;  // round the ring, clockwise from the top
    int lit_ = -1;
};

}  // namespace rw
