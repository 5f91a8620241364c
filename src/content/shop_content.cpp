/*
 * Builds the shop as two linked parts: a 2D panel under the given canvas and a 3D stage far below
 * the world, which a camera of its own draws into the panel's middle. BuildShopPanel makes the
 * stage first, because the controller on the panel is handed pointers to the podium, the farm and
 * the camera. Arrow, buy and confirm clicks go to that controller, while smaller components on the
 * panel handle the caption, the look of the buy button and what is shown or hidden with the shop.
 * One item numbering runs through it all: 0 is the water packet, k is flower k - 1.
 */
#include "content/shop_content.h"

#include <string>
#include <vector>

#include "audio/audio_player.h"
#include "content/assets.h"
#include "content/farm_art.h"
#include "content/farm_content.h"
#include "content/scene_wiring.h"
#include "content/ui_kit.h"
#include "game/game_controller.h"
#include "platform/camera.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "ui/shop_farm.h"
#include "ui/shop_buy_look.h"
#include "ui/shop_menu_controller.h"
#include "ui/show_podium.h"

namespace rw::content {

using namespace ui;
namespace pal = ui::palette;

namespace {

// Far below the ground, where no other camera looks and no other ray goes.
constexpr Vec3 kStage{0, -300, 0};
// The shop camera looks down at the stage from this far away.
constexpr float kShopCameraDistance = 21;
constexpr float kShopCameraPitch = 48;
// Also scales the items, since they are children of the podium; the spare podium takes 0.8 of it.
constexpr float kPodiumScale = 1.0f;

// Adds a mesh as a child of `parent`, so `at` and `scale` are in the parent's space. The packet's
// glass at height 0.66 under an item scaled by 2 ends up 1.32 above the item's origin.
MeshRenderer& Draw(Scene& s, GameObject& parent, const std::string& name, MeshRef mesh, MaterialRef material,
                   Vec3 at = Vec3(0), Vec3 scale = Vec3(1)) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(at);
    o.SetLocalScale(scale);
    return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// The item shown on the podium: the water packet, or a flower at display size.
GameObject& PodiumItem(Scene& s, GameObject& podium, const FarmArt& art, int item) {
    GameObject& o = s.CreateObject("PodiumItem" + std::to_string(item), &podium);
    if (item == 0) {
        o.SetLocalScale(Vec3(2.0f));
        o.AddComponent<MeshRenderer>(art.waterPacket, art.painted);
        Draw(s, o, "Glass", art.waterPacketGlass, art.waterGlass, {0, 0.66f, 0});
        return o;
    }
    // Item 0 has returned above, so item 1 reads kinds[0]. The list must hold at least
    // NUMBER_OF_ITEMS - 1 looks.
    const FlowerLook& look = art.kinds[item - 1];
    // Low, wide flowers are shown a little larger than tall ones.
    const float display = look.headHeight < 0.2f ? 7.0f : 9.0f;
    o.SetLocalScale(Vec3(display));
    o.AddComponent<MeshRenderer>(look.mesh, art.flowers);
    // Not every flower has a glow mesh. As a child of the item, the glow takes on its display
    // scale.
    if (look.glowMesh) Draw(s, o, "Glow", look.glowMesh, art.crystal);
    return o;
}

// Non-owning pointers to what BuildStage made, handed on so that BuildShopPanel can wire them to
// the panel's components.
struct Stage {
    GameObject* root;
    ShowPodiumModel* model;
    ShowPodiumPlaceholder* placeholder;
    ShopFarm* farm;
    Camera* camera;
};

// Builds everything under one root, so a single SetActive on it shows or hides the whole stage.
// Children use local positions and move with kStage; the camera alone is placed in world space and
// adds kStage itself.
Stage BuildStage(Scene& s) {
    const FarmArt& art = s.runtime().Service<FarmArt>();
    GameObject& root = s.CreateObject("ShopStage");
    root.SetPosition(kStage);
    Draw(s, root, "ShopStageFloor", art.floor, art.stageFloor, {0, -0.95f, 0});

    GameObject& podium = s.CreateObject("ShopPodium", &root);
    podium.SetLocalScale(Vec3(kPodiumScale));
    podium.AddComponent<MeshRenderer>(art.podiumBase, art.stage);
    ShowPodiumModel& model = podium.AddComponent<ShowPodiumModel>();
    // Pushed in item order, because the index in `items` is the shop's item number.
    for (int item = 0; item < ShopMenuController::NUMBER_OF_ITEMS; ++item)
        model.items.push_back(&PodiumItem(s, podium, art, item));

    // A spare podium, put away whenever the shop opens.
    GameObject& spare = s.CreateObject("ShopPodiumPlaceholder", &root);
    spare.SetLocalScale(Vec3(kPodiumScale * 0.8f));
    spare.AddComponent<MeshRenderer>(art.podiumBase, art.stage);
    Draw(s, spare, "PlaceholderOrb", art.orb, art.orbGlass, {0, 1.2f, 0}, Vec3(3));
    ShowPodiumPlaceholder& placeholder = spare.AddComponent<ShowPodiumPlaceholder>();

    GameObject& farmRoot = s.CreateObject("ShopFarm", &root);
    BuildFarmGround(s, farmRoot, false);
    ShopFarm& farm = farmRoot.AddComponent<ShopFarm>();
    farm.rotationSpeed = 10;
    // Switched off separately from the root, so that showing the stage brings up the podium
    // without the farm.
    farmRoot.SetActive(false);

    GameObject& camObject = s.CreateObject("ShopCamera", &root);
    const Quat look = EulerDegrees(kShopCameraPitch, 0, 0);
    // Aims one unit above the stage's origin, then backs off along the view direction. With a
    // pitch of 48 degrees and a distance of 21 the camera stands about 15.6 higher and 14.1 behind
    // the aim point, near (0, -283.4, -14.1).
    const Vec3 aim = kStage + Vec3(0, 1.0f, 0);
    camObject.SetPositionAndRotation(aim + look * Vec3(0, 0, -kShopCameraDistance), look);
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.clearsToSky = false;
    camera.clearColor = {0.86f, 0.80f, 1.0f, 1};
    // Ample for a stage 21 away, yet too short to reach the level, which lies more than 280 units
    // above this camera.
    camera.farClip = 200;
    root.SetActive(false);
    return {&root, &model, &placeholder, &farm, &camera};
}

// One line per item, in item order: out[0] is the water, out[k + 1] is flower k. The numbers are
// baked into the text here, so `gc` needs its packet size and rewards set before the panel is
// built.
std::vector<std::string> ItemDetails(const GameController& gc) {
    std::string water = "+";  // built up in steps: g++ 12 warns wrongly on "+" + std::string
    water += std::to_string(gc.waterPacketSize);
    water += " water for your next run";
    std::vector<std::string> out = {water};
    for (int k = 0; k < kFlowerKinds; ++k) {
        // A rewards list shorter than kFlowerKinds is allowed; with two entries, flower 2 and
        // later ones read "0 gold".
        int reward = k < static_cast<int>(gc.FlowerBlossomRewards.size()) ? gc.FlowerBlossomRewards[k] : 0;
        out.push_back("Each blossom earns " + std::to_string(reward) + " gold");
    }
    return out;
}

}  // namespace

// `audio` may be null: the click handlers test it before playing. FarmArt, FarmTemplates and
// Assets must already be available as services of the runtime.
void BuildShopPanel(Scene& s, GameObject& canvas, GameController& gc, AudioPlayer* audio) {
    Runtime& rt = s.runtime();
    const FarmArt& art = rt.Service<FarmArt>();
    const FarmTemplates& templates = rt.Service<FarmTemplates>();
    Stage stage = BuildStage(s);

    GameObject& panel = MakeFill(s, canvas, "ShopPanel");
    ShopMenuController& shop = panel.AddComponent<ShopMenuController>();
    shop.model = stage.model;
    shop.placeholder = stage.placeholder;
    shop.farm = stage.farm;
    shop.shopCamera = stage.camera;
    shop.waterAndFlowerPrices = rt.Service<Assets>().economy.waterAndFlowerPrices;
    shop.ShopFlowersPrefabs = templates.shopFlowers;
    shop.ShopInitialFlowerPrefab = templates.shopInitialFlower;

    // The middle of the screen is the stage, drawn by the shop camera; it takes the
    // pointer so nothing of the main menu below reacts to taps on the farm.
    GameObject& stageArea = MakeFill(s, panel, "ShopStageArea");
    // The insets leave 300 free at the top and 760 at the bottom, exactly what the header and
    // footer below cover. Change them together, or the stage shows a gap or slides under a bar.
    stageArea.GetComponent<RectTransform>()->Stretch({0, 0}, {1, 1}, {0, 300}, {0, 760});
    Image& blocker = stageArea.AddComponent<Image>();
    // Fully transparent, so the stage stays visible through it; it is blocksPointer that catches
    // the taps.
    blocker.color = {1, 1, 1, 0};
    blocker.blocksPointer = true;
    ViewportFromRect& view = stage.camera->gameObject().AddComponent<ViewportFromRect>();
    view.camera = stage.camera;
    view.rect = &stageArea;
    // Must equal the distance at which BuildStage placed the camera, hence the shared constant.
    view.distance = kShopCameraDistance;
    view.framing = {4.6f, 5.6f};
    view.wideFraming = {8.4f, 9.6f};
    // The wider framing is tied to the farm object being active, which it is not when the stage is
    // built.
    view.wideWhileActive = &stage.farm->gameObject();

    // The handlers outlive this function, so they capture a pointer by value; capturing `shop`
    // itself by value would copy the component. The pointer stays good because the controller sits
    // on the panel, an ancestor of these buttons.
    ShopMenuController* m = &shop;
    Button& left = MakeButton(s, stageArea, "ShopLeftArrow", {0, 0.5f}, {105, 0}, {150, 150}, "<", pal::kPrimary, 90);
    Button& right = MakeButton(s, stageArea, "ShopRightArrow", {1, 0.5f}, {-105, 0}, {150, 150}, ">", pal::kPrimary, 90);
    shop.leftArrow = &left;
    shop.rightArrow = &right;
    // The argument is the direction: false for the left arrow, true for the right one.
    left.onClick.Add([m, audio] {
        m->OnArrowClicked(false);
        if (audio) audio->PlayButtonSound();
    });
    right.onClick.Add([m, audio] {
        m->OnArrowClicked(true);
        if (audio) audio->PlayButtonSound();
    });

    // The header: a way back, the title and the gold.
    Image& header = MakeImage(s, panel, "ShopHeader", kTop, {0, 0}, {0, 0}, {0.16f, 0.24f, 0.52f, 1}, 60);
    // Replaces the empty box from MakeImage. Negative insets push the bar 60 past the top and both
    // sides, which hides its 60 radius corners, and put its lower edge 300 below the top.
    header.gameObject().GetComponent<RectTransform>()->Stretch({0, 0}, {1, 0}, {-60, -60}, {-60, -300});
    header.blocksPointer = true;
    MakeText(s, panel, "ShopTitle", kTop, {0, 150}, {500, 140}, "Shop", 100, pal::kWhite);
    Button& back = MakeButton(s, panel, "ShopBackButton", {0, 0}, {150, 150}, {220, 120}, "Back", pal::kRed, 56);
    GameObject* p = &panel;
    // Closing is no more than switching the panel off; the ShowWhileActive set up below deals with
    // the stage, the menu and the gold.
    back.onClick.Add([p, audio] {
        p->SetActive(false);
        if (audio) audio->PlayButtonSound();
    });
    Image& badge = MakeImage(s, panel, "ShopGoldBadge", {1, 0}, {-200, 150}, {320, 110}, {0.08f, 0.12f, 0.30f, 0.8f}, 55);
    MakeImage(s, badge.gameObject(), "ShopGoldCoin", {0, 0.5f}, {55, 0}, {80, 80}, pal::kGold, 40);
    // In the 320 wide badge the text box runs from 95 to 295 and the coin from 15 to 95, so a long
    // number grows left up to the coin without covering it.
    shop.goldUpperRightCorner =
        &MakeText(s, badge.gameObject(), "ShopGoldText", kCentre, {35, 0}, {200, 100}, "0", 64, pal::kGold, true, Text::Align::Right);

    // The footer: what the item is, what it costs, and the buttons of each step.
    Image& footer = MakeImage(s, panel, "ShopFooter", kBottom, {0, 0}, {0, 0}, {1.0f, 0.98f, 0.94f, 1}, 70);
    // The upper edge lies 760 above the panel's bottom, and the lower edge 100 beneath it, out of
    // sight.
    footer.gameObject().GetComponent<RectTransform>()->Stretch({0, 1}, {1, 1}, {-60, -760}, {-60, -100});
    footer.blocksPointer = true;
    Text& title = MakeText(s, panel, "ShopItemName", kBottom, {0, -670}, {900, 110}, "", 80, pal::kInk);
    Text& detail = MakeText(s, panel, "ShopItemDetail", kBottom, {0, -580}, {940, 70}, "", 46, {0.42f, 0.40f, 0.52f, 1}, false);

    Image& pricePanel = MakeImage(s, panel, "ShopPricePanel", kBottom, {0, -450}, {380, 120}, {1.0f, 0.90f, 0.62f, 1}, 60);
    MakeImage(s, pricePanel.gameObject(), "ShopPriceCoin", {0, 0.5f}, {70, 0}, {84, 84}, pal::kGold, 42);
    shop.pricePanel = &pricePanel.gameObject();
    shop.priceText = &MakeText(s, pricePanel.gameObject(), "ShopPriceText", kCentre, {40, 0}, {240, 110}, "0", 72,
                               pal::kInk, true, Text::Align::Center);

    Button& buy = MakeButton(s, panel, "ShopBuyButton", kBottom, {0, -250}, {560, 170}, "Buy", pal::kGo, 84);
    shop.buyButton = &buy;
    buy.onClick.Add([m] { m->OnBuyButtonClicked(); });
    // Overlaps the price panel: this text covers 280 to 480 above the bottom, the price 390 to
    // 510. The confirm button likewise takes the exact place of the buy button, so the two sets
    // can only be shown in turn.
    shop.placementSuggsetionText = &MakeText(s, panel, "ShopPlacementText", kBottom, {0, -380}, {940, 200},
                                             "Tap a tile on the farm\nto plant your flower", 60, pal::kInk);
    Button& confirm = MakeButton(s, panel, "ShopConfirmButton", kBottom, {0, -250}, {560, 170}, "Plant here", pal::kGo, 76);
    shop.confirmButton = &confirm;
    confirm.onClick.Add([m] { m->OnConfirmButtonClicked(); });

    ShopBuyLook& look = panel.AddComponent<ShopBuyLook>();
    look.shop = &shop;
    look.buyImage = buy.gameObject().GetComponent<Image>();
    // Sets the image and the remembered colour together, so both start out the same.
    look.buyImage->color = look.buyColor = pal::kGo;
    // Finds the label child that MakeButton adds for a non-empty text.
    look.buyLabel = buy.gameObject().GetComponentInChildren<Text>();
    // Needs shop.priceText, so this has to stay after the price panel is built.
    look.priceText = shop.priceText;
    look.priceColor = pal::kInk;
    look.nextRunText = &MakeText(s, panel, "ShopNextRunText", kBottom, {0, -128}, {900, 56}, "", 42, pal::kWater);

    ShopCaption& caption = panel.AddComponent<ShopCaption>();
    caption.shop = &shop;
    caption.title = &title;
    caption.detail = &detail;
    // Titles and details follow the order of the podium items. Item 3 shows items[3], titles[3]
    // from kinds[2] and details[3] from reward 2; a new flower has to be added to all of them.
    caption.titles.push_back("Water packet");
    for (const FlowerLook& look : art.kinds) caption.titles.push_back(look.name);
    caption.details = ItemDetails(gc);
    caption.confirmHint = "Plant it here, or tap another tile";

    // While the shop is open its stage is shown and its own gold badge stands in for
    // the main one, which shows what the shop left when it comes back.
    ShowWhileActive& wiring = panel.AddComponent<ShowWhileActive>();
    wiring.show.push_back(stage.root);
    // Refers to the object by its name, so renaming that canvas means changing this string too.
    wiring.hideNamed.push_back("GoldCanvas");
    wiring.hideSiblings = true;  // the main menu under the stage and the footer
    Ref<GameController> g = &gc;
    Runtime* r = &rt;
    // Takes the gold from the saved preferences, 0 if none is stored, so anything spent has to be
    // saved before the panel is hidden. The controller is held through a Ref and tested, as is its
    // text, before use.
    wiring.onHidden = [g, r] {
        if (g && g->goldUpperRightCorner)
            g->goldUpperRightCorner->SetText(std::to_string(r->prefs().GetInt(GameController::GOLD_PREF_KEY, 0)));
    };
    // Starts closed, matching the stage root that BuildStage has already switched off.
    panel.SetActive(false);
}

}  // namespace rw::content
