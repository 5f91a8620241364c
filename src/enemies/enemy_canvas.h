#pragma once
// The canvas of an enemy's level label: turned every frame to face straight away from
// the main camera, so the number reads the right way round from where the player is.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class EnemyCanvas : public Component {
public:
    void OnFirstRun() override;
    void Tick() override;

private:
    Ref<GameObject> lookAt;
};

}  // namespace rw
