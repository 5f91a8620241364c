/*
 * Shows one podium item by index and spins both podiums with one-second tweens, each starting the
 * next when it completes.
 */
#include "ui/show_podium.h"

#include "platform/object.h"
#include "platform/tween/tweens.h"

namespace rw {

void ShowPodiumModel::SetVisible(int index) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->SetActive(static_cast<int>(i) == index);
}

void ShowPodiumModel::OnFirstRun() { SpinPodium(*this); }

void ShowPodiumPlaceholder::OnFirstRun() { SpinPodium(*this); }

void SpinPodium(Component& podium) {
    // The callback holds this Ref, not the reference, because the podium may be gone when the
    // tween completes.
    Ref<Component> self = &podium;
    if (!self || podium.gameObject().destroyed()) return;
    podium.scene().System<Tweens>()
        .Rotate(podium.gameObject(), axis::up, 180, 1)
        .OnComplete([self] {
            if (self) SpinPodium(*self);
        });
}

}  // namespace rw
