#pragma once
// The farm root: 25 flower tiles that turn slowly while the farm is active.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class Farm : public Component {
public:
    float rotationSpeed = 10;        // degrees per second
    Ref<GameObject> cameraPosition;  // where the camera goes for the watering

    void Tick() override;
};

}  // namespace rw
