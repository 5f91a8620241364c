/*
 * Takes a purchase through three states: browsing, choosing a tile and confirming. Buying takes
 * the gold at once; water ends there, while a flower goes on to ChooseTile, where Tick turns a
 * press on a preview flower into Confirm, and the confirm button writes the flower to the store.
 * Until then unplantedPrice remembers what was paid, so that leaving the shop or the game can give
 * it back. SetupShopMenuLayout derives what is visible from the state and the shown item.
 */
#include "ui/shop_menu_controller.h"

#include <climits>
#include <string>

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime.h"
#include "platform/ui/widgets.h"
#include "ui/shop_farm.h"
#include "ui/shop_flower.h"
#include "ui/show_podium.h"

namespace rw {

namespace {

// Component refs are switched through their object, GameObject refs directly by the overload
// below. Null refs are skipped, so a scene may leave parts out.
template <class C>
void Show(const Ref<C>& c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

const char* TransactionStateName(ShopMenuController::TransactionState state) {
    switch (state) {
        case ShopMenuController::TransactionState::ChooseFlowerOrWater: return "ChooseFlowerOrWater";
        case ShopMenuController::TransactionState::ChooseTile: return "ChooseTile";
        case ShopMenuController::TransactionState::Confirm: return "Confirm";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "ChooseFlowerOrWater";
}

int ShopMenuController::PriceOf(int item) const {
    // The price list comes checked from the economy file; an item without a price
    // is simply not for sale.
    if (item < 0 || item >= static_cast<int>(waterAndFlowerPrices.size())) return INT_MAX;
    return waterAndFlowerPrices[item];
}

void ShopMenuController::OnCreate() {
    if (goldUpperRightCorner)
        goldUpperRightCorner->SetText(std::to_string(runtime().prefs().GetInt(GameController::GOLD_PREF_KEY, 0)));
}

void ShopMenuController::OnEnable() {
    Scene& s = scene();
    gameController = s.FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    audioPlayer = s.FindComponent<AudioPlayer>(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
    // Each opening starts again at the water packet, whatever was shown last.
    currentShowIndex = 0;
    Show(model, true);
    Show(placeholder, false);
    if (model) model->SetVisible(0);
    transactionState = TransactionState::ChooseFlowerOrWater;
    SetupShopMenuLayout();
}

// Called after the state or the shown item changes while the shop is open. At item 0 the left
// arrow is hidden and at item 9 the right one, which is what keeps OnArrowClicked within range.
void ShopMenuController::SetupShopMenuLayout() {
    const bool choosing = transactionState == TransactionState::ChooseFlowerOrWater;
    Show(rightArrow, choosing && currentShowIndex < NUMBER_OF_ITEMS - 1);
    Show(leftArrow, choosing && currentShowIndex > 0);
    Show(buyButton, choosing);
    Show(confirmButton, transactionState == TransactionState::Confirm);
    Show(placementSuggsetionText, transactionState == TransactionState::ChooseTile);
    Show(farm, !choosing);
    Show(pricePanel, choosing);
    Show(model, choosing);
    if (priceText) {
        const int price = PriceOf(currentShowIndex);
        priceText->SetText(price == INT_MAX ? std::string("-") : std::to_string(price));
    }
}

void ShopMenuController::OnArrowClicked(bool right) {
    currentShowIndex += right ? 1 : -1;
    if (model) model->SetVisible(currentShowIndex);
    SetupShopMenuLayout();
}

void ShopMenuController::OnBuyButtonClicked() {
    PreferencesStore& prefs = runtime().prefs();
    int gold = prefs.GetInt(GameController::GOLD_PREF_KEY, 0);
    const int price = PriceOf(currentShowIndex);
    // An item without a price costs INT_MAX, so any smaller amount of gold is refused here too.
    if (gold < price) {
        if (audioPlayer) audioPlayer->PlayClip(audioPlayer->failedAction, 1);
        return;
    }
    gold -= price;
    if (goldUpperRightCorner) goldUpperRightCorner->SetText(std::to_string(gold));
    prefs.SetInt(GameController::GOLD_PREF_KEY, gold);
    if (currentShowIndex == 0) {
        if (gameController) gameController->WaterPacketBought();
    } else {
        // Item 0 is water, so item 3 is flower kind 2.
        boughtFlowerIndex = currentShowIndex - 1;
        // Remembered for a refund; water never sets it because it is used up at once.
        unplantedPrice = price;
        transactionState = TransactionState::ChooseTile;
        SetupShopMenuLayout();
        SetupShopFarm();
    }
    if (audioPlayer) audioPlayer->PlayCoinsSound();
}

// Rebuilds the preview from the stored tiles. The old copies are destroyed first, or they would
// stand inside the new ones.
void ShopMenuController::SetupShopFarm() {
    Scene& s = scene();
    for (const Ref<ShopFlower>& f : shopFlowers)
        if (f) s.Destroy(f->gameObject());
    // Filled with null up front so that index i stays tile i even when a tile is skipped below.
    shopFlowers.assign(GameController::NUMBER_OF_PLACEMENTS, nullptr);
    if (!farm) return;
    PreferencesStore& prefs = runtime().prefs();
    for (int i = 0; i < GameController::NUMBER_OF_PLACEMENTS; ++i) {
        int kind = prefs.GetInt(game::PlacementFlowerIndexKey(i), -1);
        // -1 is an empty tile. With nine prefabs, a stored 9 or -2 becomes -1 instead of indexing
        // outside the list.
        if (kind < -1 || kind >= static_cast<int>(ShopFlowersPrefabs.size())) kind = -1;  // a damaged store
        const TemplateRef& tmpl = kind == -1 ? ShopInitialFlowerPrefab : ShopFlowersPrefabs[kind];
        if (!tmpl) continue;
        GameObject& copy = tmpl->Instantiate(s, farm->gameObject());
        copy.SetLocalPosition(GameController::GetFarmPlacement(i));
        ShopFlower* f = copy.GetComponent<ShopFlower>();
        if (!f) continue;
        f->SetScale(game::WithinGrowth(prefs.GetFloat(game::PlacementFlowerScaleKey(i), 1.0f), game::LARGEST_GROWTH_SCALE));
        f->placementIndex = i;
        f->flowerIndex = kind;
        shopFlowers[i] = f;
    }
}

void ShopMenuController::Tick() {
    // Presses count only once a flower is paid for.
    if (transactionState == TransactionState::ChooseFlowerOrWater) return;
    const Input& input = runtime().Service<Input>();
    if (!input.PointerPressed()) return;

    log::Debug("Ray started");
    if (!shopCamera) return;
    const Screen& screen = runtime().screen();
    std::optional<RaycastHit> hit =
        scene().System<PhysicsWorld>().Raycast(shopCamera->ScreenPointToRay(input.pointerPosition(), screen.width, screen.height));
    if (!hit) return;
    GameObject& hitObject = hit->gameObject();
    log::Debug("hit object: " + hitObject.name());
    // A hit on anything but a preview flower leaves the earlier choice standing.
    if (!hit->collider->CompareTag(ShopFlower::SHOP_FLOWER_TAG)) return;

    // The old light goes out before the new one comes on, so pressing the same flower twice leaves
    // it lit.
    if (lastChosen) lastChosen->Highlight(false);
    lastChosen = hitObject.GetComponent<ShopFlower>();
    if (lastChosen) lastChosen->Highlight(true);
    // In Confirm a further press only moves the choice to another tile.
    if (transactionState == TransactionState::ChooseTile) {
        transactionState = TransactionState::Confirm;
        SetupShopMenuLayout();
    }
    if (audioPlayer) audioPlayer->PlayButtonSound();
}

void ShopMenuController::OnDisable() {
    if (transactionState == TransactionState::ChooseFlowerOrWater || unplantedPrice == 0) return;
    PreferencesStore& prefs = runtime().prefs();
    int gold = prefs.GetInt(GameController::GOLD_PREF_KEY, 0);
    // When the price is held back the stored gold already contains it, and adding it again would
    // pay the player twice.
    if (!priceHeldBack) gold = game::AddGold(gold, unplantedPrice);
    prefs.SetInt(GameController::GOLD_PREF_KEY, gold);
    if (goldUpperRightCorner) goldUpperRightCorner->SetText(std::to_string(gold));
    unplantedPrice = 0;
    priceHeldBack = false;
    transactionState = TransactionState::ChooseFlowerOrWater;
}

void ShopMenuController::HoldBackPrice(bool away) {
    // Losing focus and pausing can both arrive for one departure; the second call finds the flag
    // already set and changes nothing.
    if (away == priceHeldBack || unplantedPrice == 0) return;
    PreferencesStore& prefs = runtime().prefs();
    const int gold = prefs.GetInt(GameController::GOLD_PREF_KEY, 0);
    // With 300 gold left after a flower of 200, going away stores 500 and coming back stores 300
    // again.
    prefs.SetInt(GameController::GOLD_PREF_KEY, away ? game::AddGold(gold, unplantedPrice) : gold - unplantedPrice);
    priceHeldBack = away;
    // Saved here as well: the game's own save may have come first.
    if (away) prefs.Save();
}

void ShopMenuController::OnConfirmButtonClicked() {
    if (!lastChosen) return;  // the button shows only once a tile is chosen
    HoldBackPrice(false);     // a tap that came before the game knew it was back
    const int p = lastChosen->placementIndex;
    PreferencesStore& prefs = runtime().prefs();
    // Overwrites whatever the tile held, and the scale restarts at 1.
    prefs.SetInt(game::PlacementFlowerIndexKey(p), boughtFlowerIndex);
    prefs.SetFloat(game::PlacementFlowerScaleKey(p), 1.0f);
    // Cleared only after HoldBackPrice(false), which does nothing at price 0 and would leave the
    // refund in the stored gold. At 0, OnDisable gives nothing back either.
    unplantedPrice = 0;
    priceHeldBack = false;
    transactionState = TransactionState::ChooseFlowerOrWater;
    if (audioPlayer) audioPlayer->PlayClip(audioPlayer->positiveActionGeneral, 0.3f);
    SetupShopMenuLayout();
}

}  // namespace rw
