#pragma once
// The record on an enemy's root: where between its marks it starts and its level.
// The body below the root copies both when it starts.
#include "platform/component.h"

namespace rw {

class Enemy : public Component {
public:
    float StartLambda = 0.5f;
    int Level = 1;
};

}  // namespace rw
