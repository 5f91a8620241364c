#pragma once
// A directional light (the sun). It shines along its object's forward axis.
#include "platform/component.h"
#include "platform/math.h"

namespace rw {

class Light : public Component {
public:
    enum class Type { Directional };

    Type type = Type::Directional;
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 0.8f;

    // The way the light travels (unit length).
    Vec3 direction() const;
};

}  // namespace rw
