/*
 * Registers named probes through which a scripted run reads, and in one case sets, the state of
 * the farm and the shop. Each probe holds just the Runtime pointer and looks its object up in the
 * current scene on every call, so one registration goes on working across scene loads. When the
 * object isn't there, a probe answers null, or false for beam.active, while the two flower probes
 * turn to the saved preferences instead.
 */
#include "content/farm_probes.h"

#include <cmath>

#include "farm/flower.h"
#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "ui/shop_flower.h"
#include "ui/shop_menu_controller.h"

namespace rw::content {

using nlohmann::json;

namespace {

// Between scene loads there is none to look in.
WaterBeam* Beam(Runtime& rt) {
    return rt.hasScene() ? rt.scene().FindComponent<WaterBeam>(WaterBeam::WATER_BEAM_OBJECT_NAME) : nullptr;
}
GameController* Controller(Runtime& rt) {
    return rt.hasScene() ? rt.scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME) : nullptr;
}

ShopMenuController* Shop(Runtime& rt) {
    return rt.hasScene() ? rt.scene().FindObjectOfType<ShopMenuController>(true) : nullptr;
}

// Tile by tile: the farm's flower once the run has laid it out, else what is saved
// for the tile (what the next layout will plant).
template <class FromFlower, class FromStore>
json ByTile(Runtime& rt, FromFlower fromFlower, FromStore fromStore) {
    // Without a scene or a controller gc is null, and then each tile is answered from the store.
    GameController* gc = Controller(rt);
    json out = json::array();
    for (int i = 0; i < GameController::NUMBER_OF_PLACEMENTS; ++i) {
        // The same i picks the grid cell and, in the callers, the preference key, so live and
        // saved values come out in the same tile order.
        auto [I, J] = GameController::GetFarmPlacementIndex(i);
        Flower* f = gc ? gc->flowers[I][J].get() : nullptr;
        out.push_back(f ? fromFlower(*f) : fromStore(i));
    }
    return out;
}

}  // namespace

void RegisterFarmProbes(Runtime& rt) {
    Probes& p = rt.Service<Probes>();
    Runtime* r = &rt;
    p.Add(
        "beam.water",
        [r](const std::string&) -> json {
            WaterBeam* b = Beam(*r);
            return b ? ProbeFloat(b->water) : json(nullptr);
        },
        [r](const std::string& name, const json& v) -> std::string {
            // The type is tested first because get<double> throws on JSON that isn't a number,
            // such as a string. An empty return means the value was set; other text is the error.
            if (!IsFloat(v) || v.get<double>() < 0)
                return "\"" + name + "\" takes a number of 0 or more";
            WaterBeam* b = Beam(*r);
            if (!b) return "\"" + name + "\": there is no water beam (its water was spent)";
            b->water = v.get<float>();
            return "";
        });
    p.Add("beam.active", [r](const std::string&) -> json {
        WaterBeam* b = Beam(*r);
        return b ? json(b->StateActive) : json(false);
    });
    p.Add("flowers.growth", [r](const std::string&) {
        // A tile with nothing saved reads as growth 1, and as kind -1 in the probe below.
        return ByTile(
            *r, [](const Flower& f) { return ProbeFloat(f.GrowthScale); },
            [r](int i) { return ProbeFloat(r->prefs().GetFloat(game::PlacementFlowerScaleKey(i), 1.0f)); });
    });
    p.Add("flowers.kind", [r](const std::string&) {
        return ByTile(
            *r, [](const Flower& f) { return json(f.FlowerIndex); },
            [r](int i) { return json(r->prefs().GetInt(game::PlacementFlowerIndexKey(i), -1)); });
    });
    p.Add("shop.state", [r](const std::string&) -> json {
        ShopMenuController* s = Shop(*r);
        return s ? json(TransactionStateName(s->transactionState)) : json(nullptr);
    });
    // The shop's farm preview, by tile: what stands there, how grown, and whether it is the chosen one.
    p.Add("shop.farm", [r](const std::string&) -> json {
        ShopMenuController* s = Shop(*r);
        if (!s) return nullptr;
        json tiles = json::array();
        for (const Ref<ShopFlower>& ref : s->shopFlowers) {
            const ShopFlower* f = ref.get();
            if (!f) {
                // An empty tile still takes its place as null, so a position in the array goes on
                // naming the same tile.
                tiles.push_back(nullptr);
                continue;
            }
            tiles.push_back({{"kind", f->flowerIndex},
                             {"growth", ProbeFloat(f->growthScale)},
                             {"highlighted", f->highlight && f->highlight->activeSelf()}});
        }
        return tiles;
    });
    p.Add("shop.item", [r](const std::string&) -> json {
        ShopMenuController* s = Shop(*r);
        return s ? json(s->currentShowIndex) : json(nullptr);
    });
}

}  // namespace rw::content
