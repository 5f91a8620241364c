#pragma once
// Gates stand across the path in pairs; of the two, only the first one the character
// passes through counts. The character applies the value (its trigger handling);
// a gate only answers whether its crossing counts and shows its value.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class GateDuo;
class Text;

class Gate : public Component {
public:
    static constexpr const char* GATE_TAG = "Gate";

    std::string multiplicationSign;
    Ref<GateDuo> gateDuo;
    std::int32_t Value = 0;
    bool IsMultiplication = false;
    Ref<::rw::Text> Text;

    // True when this crossing counts: the first crossing of either gate of the pair.
    bool GateCrossed();
    // What the label shows: "+" or the multiplication sign, then the value.
    std::string LabelText() const;

    void OnFirstRun() override;
};

class GateDuo : public Component {
public:
    static constexpr const char* GATE_HOLDER_TAG = "GateHolder";

    Ref<Gate> leftGate;
    Ref<Gate> rightGate;

    bool GateCrossed(Gate& gate);
    bool crossed() const { return oneOfTheGatesCrossed; }

private:
    bool oneOfTheGatesCrossed = false;
};

}  // namespace rw
