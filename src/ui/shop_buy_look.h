#pragma once
// What the shop's footer tells before a tap: Buy greyed and the price in red when
// the gold is short (a tap is still refused with its sound), and the water packets
// already bought for the next run ("+20 water next run").
#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class GameController;
class Image;
class ShopMenuController;
class Text;

class ShopBuyLook : public Component {
public:
    Ref<ShopMenuController> shop;
    Ref<Image> buyImage;
    Ref<Text> buyLabel;
    Ref<Text> priceText;
    Ref<Text> nextRunText;
    Color buyColor{0.30f, 0.78f, 0.36f, 1};
    Color greyedColor{0.66f, 0.66f, 0.68f, 1};
    Color priceColor{0.22f, 0.20f, 0.32f, 1};
    Color shortColor{0.90f, 0.16f, 0.18f, 1};

    // The note for this much water bought ahead; empty for none.
    static std::string NextRunNote(int water);

    void OnEnable() override { Refresh(); }
    void LateTick() override { Refresh(); }

    bool greyed() const { return greyed_; }

private:
    void Refresh();

    Ref<GameController> gameController;
    bool greyed_ = false;
};

}  // namespace rw
