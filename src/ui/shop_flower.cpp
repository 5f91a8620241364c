/*
 * Lights a preview flower and scales its mesh; growthScale is kept even without a mesh.
 */
#include "ui/shop_flower.h"

#include "platform/object.h"

namespace rw {

void ShopFlower::Highlight(bool active) {
    if (highlight) highlight->SetActive(active);
}

void ShopFlower::SetScale(float scale) {
    growthScale = scale;
    if (flowerMesh) flowerMesh->SetLocalScale(Vec3(scale));
}

}  // namespace rw
