#pragma once
// The water beam at the farm: spends the character's remaining water on the flower
// under the finger, at a rate that grows with the water left.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class WaterBeam : public Component {
public:
    static constexpr const char* WATER_BEAM_OBJECT_NAME = "WaterBeam";

    bool StateActive = false;
    float water = 0;
};

}  // namespace rw
