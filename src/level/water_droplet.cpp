/*
 * Places a droplet between its two marks once, then, after its time offset, runs an endless chain
 * in which the end of each vertical tween starts the next in the opposite direction.
 */
#include "level/water_droplet.h"

#include "platform/object.h"
#include "platform/tween/tweens.h"

namespace rw {

void WaterDroplet::OnFirstRun() {
    GameObject& self = gameObject();
    if (left && right)
        self.SetPosition(left->position() * Lambda + right->position() * (1 - Lambda) + axis::up * height);
    self.SetParent(nullptr, true);
    StartRoutine(BounceAfterOffset());
}

Routine WaterDroplet::BounceAfterOffset() {
    co_await WaitSeconds{startTimeOffset};
    EndlessBounce(true);
}

void WaterDroplet::EndlessBounce(bool up) {
    GameObject& self = gameObject();
    if (self.destroyed()) return;
    Tweens& tweens = scene().System<Tweens>();
    tweens.Rotate(self, axis::up, 360, 1);
    // The callback may outlive the droplet: it checks before it touches anything.
    Ref<WaterDroplet> me = this;
    // Each leg starts from the height reached so far: with amplitude 0.3, 1.0 goes to 1.3, then
    // back.
    tweens.MoveY(self, self.position().y + (up ? amplitude : -amplitude), 1)
        .SetEase(Ease::InOutQuad)
        .OnComplete([me, up] {
            if (WaterDroplet* d = me.get()) d->EndlessBounce(!up);
        });
}

}  // namespace rw
