/*
 * Turns the farm by speed times frame time, so frame rate doesn't change its pace.
 */
#include "ui/shop_farm.h"

#include "platform/object.h"
#include "platform/time.h"

namespace rw {

void ShopFarm::Tick() {
    GameObject& o = gameObject();
    o.SetLocalRotation(o.localRotation() * AngleAxisDegrees(rotationSpeed * time().deltaTime, axis::up));
}

}  // namespace rw
