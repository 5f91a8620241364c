#pragma once
// The shop's copy of the farm: the 25 shop flowers stand on it, and it turns slowly
// while the tile is being chosen.
#include "platform/component.h"

namespace rw {

class ShopFarm : public Component {
public:
    float rotationSpeed = 10;  // degrees per second

    void Tick() override;
};

}  // namespace rw
