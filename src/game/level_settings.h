#pragma once
// The theme record inside each level template.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/material.h"

namespace rw {

class LevelSettings : public Component {
public:
    MaterialRef splineMaterial;
    Color directionalLightColor{1, 1, 1, 1};
    Color fogColor{0.8f, 0.9f, 1, 1};
    MaterialRef skybox;
    MaterialRef ground;
    int index = 0;
};

}  // namespace rw
