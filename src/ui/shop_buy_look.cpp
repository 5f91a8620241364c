/*
 * Colours the shop's footer from the shown item and the stored gold, and notes the water bought
 * ahead. Refresh runs on enable and on each late tick and reads everything anew, so a purchase or
 * an arrow tap need not notify it.
 */
#include "ui/shop_buy_look.h"

#include "game/game_controller.h"
#include "platform/runtime.h"
#include "platform/ui/widgets.h"
#include "ui/shop_menu_controller.h"

namespace rw {

std::string ShopBuyLook::NextRunNote(int water) {
    if (water <= 0) return {};
    std::string note = "+";
    note += std::to_string(water);
    note += " water next run";
    return note;
}

void ShopBuyLook::Refresh() {
    if (!shop) return;
    if (!gameController) gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    const int i = shop->currentShowIndex;
    const auto& prices = shop->waterAndFlowerPrices;
    const bool priced = i >= 0 && i < static_cast<int>(prices.size());
    const int gold = runtime().prefs().GetInt(GameController::GOLD_PREF_KEY, 0);
    // The priced test comes first to keep prices[i] in range. Gold equal to the price is enough:
    // 50 gold for a price of 50 is not greyed.
    greyed_ = !priced || gold < prices[i];
    if (buyImage) buyImage->color = greyed_ ? greyedColor : buyColor;
    if (buyLabel) buyLabel->color.a = greyed_ ? 0.75f : 1.0f;
    if (priceText) priceText->color = greyed_ ? shortColor : priceColor;
    if (nextRunText && gameController) {
        const std::string note = NextRunNote(gameController->PacketsForNextRun() * gameController->waterPacketSize);
        nextRunText->SetText(note);
        nextRunText->gameObject().SetActive(!note.empty());
    }
}

}  // namespace rw
