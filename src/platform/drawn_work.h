#pragma once
// A component with work that only drawing reads (an enemy's bones, a label's turn):
// its steps leave the work pending, and the scene's drawing does it first
// (RenderList::Gather), so a frame nothing draws skips it.
#include "platform/component.h"

namespace rw {

class DrawnWork : public Component {
public:
    // Does what a step left for drawing, if anything; called for inactive and
    // disabled components too (what they left still shows).
    virtual void BeforeDraw() = 0;
};

}  // namespace rw
