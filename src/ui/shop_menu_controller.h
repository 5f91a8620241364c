#pragma once
// The shop: one item at a time on a turning podium (item 0 a packet of water for the
// next run, items 1 to 9 the nine flower kinds). Water takes effect at once; a flower
// is paid for, then planted on a tile picked on the shop's farm preview and confirmed.
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/template.h"

namespace rw {

class AudioPlayer;
class Button;
class Camera;
class GameController;
class ShopFarm;
class ShopFlower;
class ShowPodiumModel;
class ShowPodiumPlaceholder;
class Text;

class ShopMenuController : public Component {
public:
    enum class TransactionState { ChooseFlowerOrWater = 0, ChooseTile = 1, Confirm = 2 };

    static constexpr int NUMBER_OF_ITEMS = 10;  // the water packet and nine flowers

    Ref<ShowPodiumModel> model;
    Ref<ShowPodiumPlaceholder> placeholder;
    Ref<Button> rightArrow;
    Ref<Button> leftArrow;
    Ref<Button> confirmButton;
    Ref<Button> buyButton;
    Ref<Text> priceText;
    Ref<Text> placementSuggsetionText;
    Ref<GameObject> pricePanel;
    Ref<Text> goldUpperRightCorner;
    std::vector<int> waterAndFlowerPrices;
    int currentShowIndex = 0;
    int boughtFlowerIndex = 0;
    TransactionState transactionState = TransactionState::ChooseFlowerOrWater;
    Ref<ShopFarm> farm;
    std::vector<Ref<ShopFlower>> shopFlowers;
    Ref<Camera> shopCamera;
    std::vector<TemplateRef> ShopFlowersPrefabs;
    TemplateRef ShopInitialFlowerPrefab;

    // Bound to the buttons on the scene.
    void OnArrowClicked(bool right);
    void OnBuyButtonClicked();
    void OnConfirmButtonClicked();

    void SetupShopFarm();

    void OnCreate() override;
    void OnEnable() override;
    void Tick() override;
    // Leaving the shop before a bought flower is confirmed gives its price back.
    void OnDisable() override;
    // The game saves as it goes to the background or quits, and may never come back:
    // the stored gold then leaves out the price of a flower that waits for its tile.
    void OnPause(bool paused) override { HoldBackPrice(paused); }
    void OnFocus(bool focused) override { HoldBackPrice(!focused); }
    void OnQuit() override { HoldBackPrice(true); }

    // Read-only views for scripts and tests.
    ShopFlower* LastChosen() const { return lastChosen.get(); }

private:
    void SetupShopMenuLayout();
    int PriceOf(int item) const;

    Ref<GameController> gameController;
    Ref<AudioPlayer> audioPlayer;
    Ref<ShopFlower> lastChosen;
    // Gives the waiting flower's price back to the stored gold while the game is away
    // (and saves), and takes it again when it returns.
    void HoldBackPrice(bool away);

    int unplantedPrice = 0;  // paid for the flower that waits for its tile
    bool priceHeldBack = false;
};

const char* TransactionStateName(ShopMenuController::TransactionState state);

}  // namespace rw
