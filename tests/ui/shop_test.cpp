// The shop on the real main scene, through its buttons and taps on its farm preview.
#include <gtest/gtest.h>

#include "content/assets.h"
#include "content/economy.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "support/checks.h"
#include "support/farm_fixture.h"
#include "support/test_runtime.h"
#include "ui/shop_farm.h"
#include "ui/shop_flower.h"
#include "ui/shop_menu_controller.h"
#include "ui/show_podium.h"

namespace rw {
namespace {

class Shop : public test::FarmFixture {
protected:
    static std::vector<int> Prices() {
        return content::LoadEconomy(content::Assets::ContentDir() + "/economy.json", 60, 9).waterAndFlowerPrices;
    }
    void Open(int gold, const std::function<void(PreferencesStore&)>& more = {}) {
        StartOnLevel(2, gold, more);
        Click("ShopButton");
    }
    ShopMenuController& shop() { return *scene().FindObjectOfType<ShopMenuController>(true); }
    int Price(int item) { return shop().waterAndFlowerPrices[item]; }
    void ShowItem(int item) {
        while (Probe("shop.item").get<int>() < item) Click("ShopRightArrow");
    }
    // A tap on tile `tile` of the shop's farm preview, through the shop camera.
    void TapTile(int tile) {
        ShopFlower* f = shop().shopFlowers[tile].get();
        ASSERT_NE(f, nullptr);
        const Screen s = rt().screen();
        Vec3 p = shop().shopCamera->WorldToScreenPoint(f->gameObject().position() + Vec3(0, 0.3f, 0), s.width, s.height);
        ScriptedInput in(rt().Service<Input>());
        in.PointerDown({p.x, p.y});
        Frames(1);
        in.PointerUp({p.x, p.y});
        Frames(1);
    }
    int ButtonClicks() {
        int n = 0;
        for (const auto& s : Probe("sounds.played")) n += s.get<std::string>().rfind("buttonClick", 0) == 0;
        return n;
    }
    bool Highlighted(int tile) { return shop().shopFlowers[tile]->highlight->activeSelf(); }
};

TEST_F(Shop, OpensOnTheWaterPacketWithTheArrowsHiddenAtEitherEnd) {
    Open(75);
    EXPECT_EQ(Probe("shop.state"), "ChooseFlowerOrWater");
    EXPECT_EQ(Probe("shop.item"), 0);
    EXPECT_EQ(Label("ShopGoldText"), "75");
    EXPECT_EQ(Label("ShopPriceText"), std::to_string(Price(0)));
    EXPECT_FALSE(Visible("ShopLeftArrow"));
    EXPECT_TRUE(Visible("ShopRightArrow"));
    EXPECT_TRUE(Visible("ShopBuyButton"));
    EXPECT_FALSE(Visible("ShopConfirmButton"));
    EXPECT_FALSE(Visible("ShopPlacementText"));
    EXPECT_FALSE(Visible("ShopFarm"));
    EXPECT_FALSE(Visible("ShopPodiumPlaceholder"));
    EXPECT_TRUE(Visible("PodiumItem0"));
    EXPECT_FALSE(Visible("GoldCanvas"));  // the shop's own badge stands in for it

    ShowItem(9);
    EXPECT_TRUE(Visible("ShopLeftArrow"));
    EXPECT_FALSE(Visible("ShopRightArrow"));
    EXPECT_EQ(Label("ShopPriceText"), std::to_string(Price(9)));
    EXPECT_EQ(Label("ShopItemName"), "Star Lily");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Visible("PodiumItem" + std::to_string(i)), i == 9) << i;
    Click("ShopLeftArrow");
    EXPECT_EQ(Probe("shop.item"), 8);
    EXPECT_TRUE(Visible("PodiumItem8"));

    // Closing and opening again starts over on the water packet.
    Click("ShopBackButton");
    EXPECT_FALSE(Visible("ShopPanel"));
    EXPECT_TRUE(Visible("GoldCanvas"));
    Click("ShopButton");
    EXPECT_EQ(Probe("shop.item"), 0);
    EXPECT_TRUE(Visible("PodiumItem0"));
}

TEST_F(Shop, OneGoldShortIsRefusedAndExactlyThePriceBuys) {
    const int price = Prices()[1];
    Open(price - 1);
    ShowItem(1);
    Click("ShopBuyButton");
    EXPECT_EQ(SoundsPlayed("failedAction"), 1);
    EXPECT_EQ(SoundsPlayed("coinsSound"), 0);
    EXPECT_EQ(Label("ShopGoldText"), std::to_string(price - 1));
    EXPECT_EQ(rt().prefs().GetInt("Gold"), price - 1);
    EXPECT_EQ(Probe("shop.state"), "ChooseFlowerOrWater");

    rt_.reset();
    Open(price);
    ShowItem(1);
    Click("ShopBuyButton");
    EXPECT_EQ(SoundsPlayed("coinsSound"), 1);
    EXPECT_EQ(SoundsPlayed("failedAction"), 0);
    EXPECT_EQ(Label("ShopGoldText"), "0");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), 0);
    EXPECT_EQ(Probe("shop.state"), "ChooseTile");
    EXPECT_EQ(SavedStore().GetInt("Gold"), price);  // the shop never saves the store
}

TEST_F(Shop, AWaterPacketAddsToTheRunsWaterAndLeavesTheShopAsItWas) {
    const int price = Prices()[0];
    Open(2 * price + 5);
    const float startWater = gc().Player()->water;
    Click("ShopBuyButton");
    Click("ShopBuyButton");
    EXPECT_EQ(gc().water, 10 + 2 * gc().waterPacketSize);
    EXPECT_EQ(gc().Player()->water, startWater + 2 * gc().waterPacketSize);
    EXPECT_EQ(Label("ShopGoldText"), "5");
    EXPECT_EQ(Probe("shop.state"), "ChooseFlowerOrWater");
    EXPECT_TRUE(Visible("ShopRightArrow"));
    EXPECT_TRUE(Visible("ShopBuyButton"));
    EXPECT_TRUE(Visible("PodiumItem0"));
    Click("ShopBuyButton");  // 5 gold left: refused
    EXPECT_EQ(gc().water, 10 + 2 * gc().waterPacketSize);

    // Back in the main menu the banked gold reads what the shop left.
    Click("ShopBackButton");
    EXPECT_EQ(Label("GoldText"), "5");
}

TEST_F(Shop, AFlowerIsPaidThenPlantedOnTheLastTileTappedWithAFreshGrowth) {
    test::LogCapture log;
    test::DebugLines debug;  // the taps' developer lines (off unless --verbose)
    const int price = Prices()[3];
    Open(price + 1, [](PreferencesStore& s) {
        s.SetInt("PlacementFlowerIndex_7", 5);
        s.SetFloat("PlacementFlowerScale_7", 3.5f);
        s.SetFloat("PlacementFlowerScale_13", 4.25f);
    });
    ShowItem(3);
    Click("ShopBuyButton");
    EXPECT_EQ(Probe("shop.state"), "ChooseTile");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), 1);  // paid before a tile is chosen
    EXPECT_TRUE(Visible("ShopFarm"));
    EXPECT_TRUE(Visible("ShopPlacementText"));
    EXPECT_FALSE(Visible("ShopBuyButton"));
    EXPECT_FALSE(Visible("ShopPricePanel"));
    EXPECT_FALSE(Visible("ShopPodium"));
    EXPECT_FALSE(Visible("ShopConfirmButton"));
    EXPECT_FALSE(Visible("ShopRightArrow"));

    // The preview shows what the store holds, tile by tile.
    ASSERT_EQ(shop().shopFlowers.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        ShopFlower& f = *shop().shopFlowers[i];
        EXPECT_EQ(f.placementIndex, i);
        EXPECT_EQ(f.flowerIndex, i == 7 ? 5 : -1);
        EXPECT_EQ(f.gameObject().localPosition(), GameController::GetFarmPlacement(i));
        EXPECT_EQ(f.gameObject().parent(), &shop().farm->gameObject());
        EXPECT_EQ(f.growthScale, i == 7 ? 3.5f : i == 13 ? 4.25f : 1.0f) << i;
        EXPECT_FALSE(f.highlight->activeSelf());
    }

    const int clicks = ButtonClicks();
    TapTile(7);
    EXPECT_EQ(ButtonClicks(), clicks + 1);
    EXPECT_EQ(Probe("shop.state"), "Confirm");
    EXPECT_TRUE(Highlighted(7));
    EXPECT_TRUE(Visible("ShopConfirmButton"));
    EXPECT_FALSE(Visible("ShopPlacementText"));
    EXPECT_TRUE(log.Has("Ray started"));
    EXPECT_TRUE(log.Has("hit object: Shop Rose"));
    TapTile(13);
    EXPECT_EQ(Probe("shop.state"), "Confirm");
    EXPECT_FALSE(Highlighted(7));
    EXPECT_TRUE(Highlighted(13));
    EXPECT_EQ(ButtonClicks(), clicks + 2);

    Click("ShopConfirmButton");
    EXPECT_EQ(rt().prefs().GetInt("PlacementFlowerIndex_13"), 2);  // item 3 is kind 2
    EXPECT_EQ(rt().prefs().GetFloat("PlacementFlowerScale_13"), 1.0f);
    EXPECT_EQ(rt().prefs().GetInt("PlacementFlowerIndex_7"), 5);
    EXPECT_EQ(SoundsPlayed("positiveActionGeneral"), 1);
    EXPECT_EQ(Probe("shop.state"), "ChooseFlowerOrWater");
    EXPECT_EQ(Probe("shop.item"), 3);
    EXPECT_TRUE(Visible("ShopPodium"));
    EXPECT_TRUE(Visible("PodiumItem3"));
    EXPECT_FALSE(Visible("ShopFarm"));

    // The run that the start button begins plants it there.
    Click("ShopBackButton");
    LayOutFarm();
    EXPECT_EQ(At(13).FlowerIndex, 2);
    EXPECT_EQ(At(13).GrowthScale, 1.0f);
    EXPECT_EQ(At(13).gameObject().name(), "Sunflower");
}

TEST_F(Shop, TapsOffTheFarmAndAFlowerLeftUnplantedChangeNothing) {
    test::LogCapture log;
    Open(Prices()[1] + 7);
    ShowItem(1);
    Click("ShopBuyButton");
    EXPECT_EQ(Label("ShopGoldText"), "7");
    Click("ShopTitle");  // on the header, outside the preview
    EXPECT_EQ(Probe("shop.state"), "ChooseTile");
    // Closing before a tile is confirmed plants nothing and gives the price back.
    Click("ShopBackButton");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), Prices()[1] + 7);
    Click("ShopButton");
    EXPECT_EQ(Probe("shop.state"), "ChooseFlowerOrWater");
    EXPECT_EQ(Label("ShopGoldText"), std::to_string(Prices()[1] + 7));
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(rt().prefs().HasKey("PlacementFlowerIndex_" + std::to_string(i)));

    // So does closing once a tile is chosen but not confirmed; a confirmed flower is paid for.
    ShowItem(1);
    Click("ShopBuyButton");
    TapTile(4);
    EXPECT_EQ(Probe("shop.state"), "Confirm");
    Click("ShopBackButton");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), Prices()[1] + 7);
    Click("ShopButton");
    ShowItem(1);
    Click("ShopBuyButton");
    TapTile(4);
    Click("ShopConfirmButton");
    Click("ShopBackButton");
    EXPECT_EQ(rt().prefs().GetInt("Gold"), 7);
    EXPECT_EQ(rt().prefs().GetInt("PlacementFlowerIndex_4", -1), 0);
    // The taps' developer lines are at debug level: off unless turned on.
    EXPECT_FALSE(log.Has("Ray started"));
}

// A phone may end a game it has sent to the background: what is saved on the way out
// leaves out the price of a flower still waiting for its tile, while the purchase goes
// on if the game comes back.
TEST_F(Shop, AFlowerWaitingForItsTileIsNotPaidForInWhatTheGameSavesAsItGoes) {
    const int gold = Prices()[1] + 7;
    for (const char* way : {"pause", "focus", "quit"}) {
        SCOPED_TRACE(way);
        Open(gold);
        ShowItem(1);
        Click("ShopBuyButton");
        TapTile(4);
        const std::string w = way;
        if (w == "pause") rt().Pause(true);
        if (w == "focus") rt().Focus(false);
        if (w == "quit") rt().Quit();
        EXPECT_EQ(SavedStore().GetInt("Gold"), gold);
        if (w == "quit") continue;
        if (w == "pause") rt().Pause(false);
        if (w == "focus") rt().Focus(true);
        EXPECT_EQ(rt().prefs().GetInt("Gold"), 7);
        EXPECT_EQ(Probe("shop.state"), "Confirm");
        Click("ShopConfirmButton");
        Click("ShopBackButton");
        EXPECT_EQ(rt().prefs().GetInt("Gold"), 7);
        rt().Quit();
        EXPECT_EQ(SavedStore().GetInt("Gold"), 7);
        EXPECT_EQ(SavedStore().GetInt("PlacementFlowerIndex_4", -1), 0);
    }
}

TEST_F(Shop, PodiumsAndTheShopFarmTurnSteadily) {
    Open(0);
    GameObject& podium = *scene().Find("ShopPodium");
    Frames(1);
    const float start = podium.eulerAngles().y;
    Seconds(0.5);
    EXPECT_NEAR(std::fmod(podium.eulerAngles().y - start + 360, 360.0f), 90.0f, 4.0f);
    Seconds(1.0);  // across a spin step's end
    EXPECT_NEAR(std::fmod(podium.eulerAngles().y - start + 360, 360.0f), 270.0f, 4.0f);

    test::TestRuntime t([](Scene& s) { s.CreateObject("F").AddComponent<ShopFarm>(); });
    t.Frames(120);
    EXPECT_NEAR(t.scene().Find("F")->localEulerAngles().y, 20.0f, 0.01f);
}

}  // namespace
}  // namespace rw
