#include "level/gate.h"

#include "platform/object.h"
#include "platform/tween/tweens.h"
#include "platform/ui/widgets.h"

namespace rw {

std::string Gate::LabelText() const {
    return (IsMultiplication ? multiplicationSign : std::string("+")) + std::to_string(Value);
}

void Gate::OnFirstRun() {
    if (Text) Text->SetText(LabelText());
}

bool Gate::GateCrossed() {
    // A gate without a pair is a content error; it never counts.
    return gateDuo ? gateDuo->GateCrossed(*this) : false;
}

bool GateDuo::GateCrossed(Gate& gate) {
    if (oneOfTheGatesCrossed) return false;
    oneOfTheGatesCrossed = true;
    scene().System<Tweens>().ScaleTo(gate.gameObject(), Vec3(0.1f), 1.0f).SetEase(Ease::InOutBounce);
    return true;
}

}  // namespace rw
