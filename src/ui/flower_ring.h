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
    std::vector<Ref<Image>> dots;  // round the ring, clockwise from the top
    Color lit{1.0f, 0.85f, 0.2f, 1};
    Color unlit{1, 1, 1, 0.35f};

    void LateTick() override;

    // How many of `count` dots a growth fraction lights: none at 0, all only at 1.
    static int LitDots(float fraction, int count);
    int litDots() const { return lit_; }

private:
    int lit_ = -1;
};

}  // namespace rw
