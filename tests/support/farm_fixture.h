#pragma once
// The real main scene with the farm laid out and, when asked, the watering begun as
// the character would begin it at the end point, seen from the settled watering view.
#include <string>
#include <vector>

#include "content/farm_content.h"
#include "farm/farm.h"
#include "farm/flower.h"
#include "farm/water_beam.h"
#include "platform/camera.h"
#include "platform/path/path_follower.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "support/game_fixture.h"

namespace rw::test {

class FarmFixture : public GameFixture {
protected:
    static constexpr int kTiles = 25;

    // A later level, so that the start button starts the run at once (no intro).
    void StartOnLevel(int level, int gold = 0, const std::function<void(PreferencesStore&)>& more = {}) {
        Start([=](PreferencesStore& s) {
            s.SetInt("CurrentLevel", level);
            s.SetInt("MaxAvailableLevel", level);
            s.SetInt("Gold", gold);
            if (more) more(s);
        });
    }

    // The start button lays the farm out from the stored placements.
    void LayOutFarm() { Click("StartButton"); }

    // The character stops where it is and hands over its water, as at the end point.
    void BeginWatering(float water) {
        if (PlayerController* p = gc().Player()) p->gameState = GameState::Watering;
        for (PathFollower* f : scene().FindObjectsOfType<PathFollower>()) f->follow = false;
        gc().SetWateringState(water);
        Frames(1);  // the farm's flowers run their start-up
    }

    // The camera as it rests once its glide to the farm is over.
    void SettleCamera() {
        Camera* cam = Camera::Main(scene());
        if (auto* cc = cam->gameObject().GetComponent<CameraController>()) cc->SetInactive();
        GameObject* point = scene().Find("FarmCameraPoint");
        cam->gameObject().SetPositionAndRotation(point->position(), content::FarmCameraRotation());
    }

    Flower& At(int tile) { return *gc().flowers[tile / 5][tile % 5]; }
    static int TileOf(const Flower& f) { return f.I * 5 + f.J; }
    std::vector<int> Neighbours(int tile) {
        std::vector<int> out;
        for (Flower* f : gc().GetNeighbours(tile / 5, tile % 5)) out.push_back(TileOf(*f));
        return out;
    }
    std::vector<float> Growth() {
        std::vector<float> g;
        for (int i = 0; i < kTiles; ++i) g.push_back(At(i).GrowthScale);
        return g;
    }
    WaterBeam* Beam() {
        GameObject* o = scene().Find(WaterBeam::WATER_BEAM_OBJECT_NAME);
        return o ? o->GetComponent<WaterBeam>() : nullptr;
    }
    Vec2 ScreenCentre() { return {rt().screen().width * 0.5f, rt().screen().height * 0.5f}; }
    int Count(const std::string& objectName) {
        int n = 0;
        for (auto& o : scene().objects())
            if (o->name() == objectName && !o->destroyed()) ++n;
        return n;
    }
    int SoundsPlayed(const std::string& clip) {
        int n = 0;
        for (const auto& s : Probe("sounds.played"))
            if (s == clip) ++n;
        return n;
    }
};

}  // namespace rw::test
