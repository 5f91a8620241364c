#pragma once
// A flower of the shop's farm preview: shows the kind and growth saved for its tile,
// and lights up while its tile is the one chosen.
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class ShopFlower : public Component {
public:
    static constexpr const char* SHOP_FLOWER_TAG = "ShopFlower";

    Ref<GameObject> flowerMesh;
    Ref<GameObject> highlight;
    float growthScale = 1;
    int placementIndex = 0;
    int flowerIndex = -1;

    void Highlight(bool active);
    void SetScale(float scale);
};

}  // namespace rw
