#pragma once
// The shop's turning podiums: the one that shows the current item, and a second one
// that the shop hides whenever it opens. Both turn steadily, half a turn a second,
// for as long as they exist.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class ShowPodiumModel : public Component {
public:
    std::vector<Ref<GameObject>> items;  // one per shop item, in item order

    // Item `index` is shown, every other one hidden.
    void SetVisible(int index);

    void OnFirstRun() override;
};

class ShowPodiumPlaceholder : public Component {
public:
    void OnFirstRun() override;
};

// One spin step of a podium: half a turn about the up axis in a second, then the
// next step, while `podium` and its object exist.
void SpinPodium(Component& podium);

}  // namespace rw
