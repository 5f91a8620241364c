#include "content/farm_content.h"

#include "content/farm_art.h"
#include "content/game_clips.h"
#include "content/particle_presets.h"
#include "content/assets.h"
#include "content/scene_wiring.h"
#include "content/ui_kit.h"
#include "farm/farm.h"
#include "farm/flower.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "ui/flower_ring.h"
#include "ui/shop_flower.h"

namespace rw::content {

namespace {

constexpr Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// A flower's collider covers its whole tile, so that a finger anywhere on the farm
// finds a flower, and stays the same however tall the flower grows.
constexpr Vec3 kTileColliderSize{1.96f, 0.6f, 1.96f};

MeshRenderer& Draw(Scene& s, GameObject& parent, const char* name, MeshRef mesh, MaterialRef material, Vec3 at = Vec3(0)) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(at);
    return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// A few glints drifting about a precious flower's head.
void Glints(Scene& s, GameObject& parent, const FarmArt& art, float height, Color c) {
    GameObject& o = s.CreateObject("Glints", &parent);
    o.SetLocalPosition({0, height, 0});
    AddParticles(o, "Glints", art.sparkle).startColor = c;
}

// The flower's parts that grow: its mesh (and glowing part), under `flowerMesh`.
GameObject& FlowerMesh(Scene& s, GameObject& root, const FlowerLook& look, const FarmArt& art) {
    GameObject& mesh = s.CreateObject("FlowerMesh", &root);
    mesh.AddComponent<MeshRenderer>(look.mesh, art.flowers);
    if (look.glowMesh) Draw(s, mesh, "Glow", look.glowMesh, art.crystal);
    if (look.glints) Glints(s, mesh, art, look.headHeight, look.petals);
    return mesh;
}

// Petals in the flower's colour thrown out with a few golden sparks.
ParticleSystem& BlossomBurst(Scene& s, GameObject& root, const FlowerLook& look, const FarmArt& art) {
    GameObject& o = s.CreateObject("BlossomPS", &root);
    o.SetLocalPosition({0, 0.9f, 0});
    ParticleSystem& petals = AddParticles(o, "Blossom Petals", art.petalBurst);
    petals.startColor = look.petals;
    petals.startColor2 = Mix(look.petals, Rgb(1, 1, 1), 0.45f);
    AddParticles(s.CreateObject("BlossomSparks", &o), "Blossom Sparks", art.sparkle);
    return petals;
}

// The ring of dots on the soil round a farm flower, read from above: lit dots tell
// how near its blossom it is.
void GrowthRing(Scene& s, GameObject& root, Flower& flower) {
    constexpr int kDots = 16;
    constexpr float kSize = 240, kRadius = 100;
    GameObject& o = s.CreateObject("GrowthRing", &root);
    o.SetLocalPosition({0, 0.06f, 0});
    o.SetLocalRotation(EulerDegrees(-90, 0, 0));  // flat on the soil, its face up
    FlowerRing& ring = o.AddComponent<FlowerRing>();
    ring.flower = &flower;
    ring.canvasSize = kSize;
    ring.worldUnitsPerUnit = 0.0075f;
    ring.dotCount = kDots;
    ring.radius = kRadius;
}

const FlowerLook& LookOf(const FarmArt& art, int kind) { return kind < 0 ? art.initial : art.kinds[kind]; }

TemplateRef FarmFlowerTemplate(const FarmArt& art, int kind) {
    return MakeTemplate<FlowerTuning>(
        "Flower " + LookOf(art, kind).name, FlowerTuning{kind},
        [a = &art](Scene& s, GameObject* parent, const FlowerTuning& t) -> GameObject& {
            const FlowerLook& look = LookOf(*a, t.kind);
            GameObject& root = s.CreateObject(look.name, parent);
            root.SetTag(Flower::FLOWER_TAG);
            auto& box = root.AddComponent<BoxCollider>();
            box.SetSize(kTileColliderSize);
            box.SetCenter({0, kTileColliderSize.y * 0.5f, 0});
            Flower& f = root.AddComponent<Flower>();
            f.MaxGrowthScale = t.maxGrowthScale;
            f.waterToGrowthConversionRatio = t.waterToGrowthConversionRatio;
            f.flowerMesh = &FlowerMesh(s, root, look, *a);
            f.BlossomPS = &BlossomBurst(s, root, look, *a);
            GrowthRing(s, root, f);
            return root;
        });
}

TemplateRef ShopFlowerTemplate(const FarmArt& art, int kind) {
    return MakeTemplate<FlowerTuning>(
        "Shop Flower " + LookOf(art, kind).name, FlowerTuning{kind},
        [a = &art](Scene& s, GameObject* parent, const FlowerTuning& t) -> GameObject& {
            const FlowerLook& look = LookOf(*a, t.kind);
            GameObject& root = s.CreateObject("Shop " + look.name, parent);
            root.SetTag(ShopFlower::SHOP_FLOWER_TAG);
            auto& box = root.AddComponent<BoxCollider>();
            box.SetSize(kTileColliderSize);
            box.SetCenter({0, kTileColliderSize.y * 0.5f, 0});
            ShopFlower& f = root.AddComponent<ShopFlower>();
            f.flowerMesh = &FlowerMesh(s, root, look, *a);

            // The chosen tile: a turning golden ring on a soft glow.
            GameObject& hl = s.CreateObject("Highlight", &root);
            hl.AddComponent<Spin>().degreesPerSecond = 120;
            Draw(s, hl, "HighlightGlow", a->highlightGlow, a->highlight, {0, 0.03f, 0});
            Draw(s, hl, "HighlightRing", a->highlightRing, a->highlight, {0, 0.08f, 0});
            hl.SetActive(false);
            f.highlight = &hl;
            return root;
        });
}

// The beam's line: water ripples scrolling along a camera-facing strip.
TemplateRef BeamLineTemplate(const FarmArt& art) {
    return MakeTemplate<int>("Beam Line", 0, [a = &art](Scene& s, GameObject* parent, const int&) -> GameObject& {
        GameObject& o = s.CreateObject("BeamLine", parent);
        auto& line = o.AddComponent<LineRenderer>();
        line.sharedMaterial = a->beamLine;
        line.startWidth = 0.6f;
        line.endWidth = 0.9f;
        line.SetPositionCount(2);
        return o;
    });
}

// The beam's origin: a glass orb of water with a glowing core and a drifting swirl.
TemplateRef BeamStartTemplate(const FarmArt& art) {
    return MakeTemplate<int>("Beam Start", 0, [a = &art](Scene& s, GameObject* parent, const int&) -> GameObject& {
        GameObject& o = s.CreateObject("BeamStart", parent);
        Draw(s, o, "Orb", a->orb, a->orbGlass);
        Draw(s, o, "OrbCore", a->orbCoreMesh, a->orbCore);
        GameObject& ring = Draw(s, o, "OrbRing", a->orbRing, a->orbCore).gameObject();
        ring.SetLocalEulerAngles({70, 0, 0});
        ring.AddComponent<Spin>().degreesPerSecond = 140;
        AddParticles(o, "Beam Swirl", a->sparkle);
        return o;
    });
}

// Where the beam lands: water spraying and falling, a soft mist, and the sound of it.
std::shared_ptr<BeamEndTemplate> BeamEndTemplateFor(const FarmArt& art, ClipRef spray) {
    return MakeTemplate<BeamEndTuning>(
        "Beam End", BeamEndTuning{},
        [a = &art, spray](Scene& s, GameObject* parent, const BeamEndTuning& t) -> GameObject& {
            GameObject& o = s.CreateObject("BeamEnd", parent);
            AddParticles(o, "Beam Drops", a->splash);
            AddParticles(s.CreateObject("Mist", &o), "Beam Mist", a->mist);

            auto& sound = o.AddComponent<AudioSource>();
            sound.clip = spray;
            sound.loop = true;
            sound.playOnAwake = true;
            sound.SetVolume(t.audioVolume);
            return o;
        });
}

}  // namespace

Vec3 FarmCameraOffset() {
    // 22.5 units back along a 55 degree look down: the tiles span the width of a
    // 540 x 1170 screen.
    return FarmCameraRotation() * Vec3(0, 0, -22.5f);
}

Quat FarmCameraRotation() { return EulerDegrees(55, 0, 0); }

std::shared_ptr<FarmTemplates> FarmTemplates::Make(const FarmArt& art, const Assets& assets) {
    auto t = std::make_shared<FarmTemplates>();
    t->initialFlower = FarmFlowerTemplate(art, -1);
    t->shopInitialFlower = ShopFlowerTemplate(art, -1);
    for (int k = 0; k < kFlowerKinds; ++k) {
        t->flowers.push_back(FarmFlowerTemplate(art, k));
        t->shopFlowers.push_back(ShopFlowerTemplate(art, k));
    }
    t->beamLine = BeamLineTemplate(art);
    t->beamStart = BeamStartTemplate(art);
    t->beamEnd = BeamEndTemplateFor(art, assets.clips.beamEnd);
    return t;
}

void BuildFarmGround(Scene& s, GameObject& root, bool withCollider) {
    const FarmArt& art = s.runtime().Service<FarmArt>();
    Draw(s, root, "IslandSides", art.islandSides, art.painted);
    Draw(s, root, "IslandGrass", art.islandTop, art.grass, {0, -0.06f, 0});
    Draw(s, root, "SoilTiles", art.soilTiles, art.soil);
    Draw(s, root, "Fence", art.fence, art.painted);
    if (withCollider) {
        // Between the tiles and the fence the beam lands on the grass: two squares
        // turned an eighth of a turn apart make an octagon just inside the fence.
        for (float turn : {0.0f, 45.0f}) {
            GameObject& ground = s.CreateObject("FarmGround", &root);
            ground.SetLocalEulerAngles({0, turn, 0});
            auto& box = ground.AddComponent<BoxCollider>();
            box.SetSize({14.6f, 0.4f, 14.6f});
            box.SetCenter({0, -0.2f, 0});
        }
    }
}

BuiltFarm BuildFarm(Scene& s, Vec3 centre) {
    Runtime& rt = s.runtime();
    FarmTemplates& templates = rt.Service<FarmTemplates>();

    GameObject& root = s.CreateObject("Farm");
    root.SetPosition(centre);
    Farm& farm = root.AddComponent<Farm>();
    BuildFarmGround(s, root, true);
    GameObject& cameraPoint = s.CreateObject("FarmCameraPoint");
    cameraPoint.SetPositionAndRotation(centre + FarmCameraOffset(), FarmCameraRotation());
    farm.cameraPosition = &cameraPoint;
    root.SetActive(false);

    // The beam's origin floats low in the watering view, 12 units ahead of the camera.
    const Quat view = FarmCameraRotation();
    const Vec3 origin = centre + FarmCameraOffset() + view * Vec3(0, -3.6f, 12);
    GameObject& beamObject = s.CreateObject(WaterBeam::WATER_BEAM_OBJECT_NAME);
    beamObject.SetPosition(origin);
    WaterBeam& beam = beamObject.AddComponent<WaterBeam>();
    beam.beamLineRendererPrefab = templates.beamLine;
    beam.beamStartPrefab = templates.beamStart;
    beam.beamEndPrefab = templates.beamEnd;
    // The spray ends just short of the flower, so it rains onto the one aimed at.
    beam.beamEndOffset = 0.3f;

    // The water left, on a label under the orb that turns to the camera: below it
    // there is only grass, so it hides neither the beam nor the flowers.
    GameObject& label = s.CreateObject("WaterUI", &beamObject);
    label.SetPosition(origin + view * Vec3(0, -1.25f, 0));
    Canvas& canvas = label.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = {300, 120};
    canvas.worldUnitsPerUnit = 0.0062f;
    Image& pill = ui::MakeImage(s, label, "WaterPill", {0.5f, 0.5f}, {0, 0}, {290, 112}, {0.10f, 0.30f, 0.70f, 0.85f}, 56);
    ui::MakeImage(s, pill.gameObject(), "WaterDropIcon", {0, 0.5f}, {58, 0}, {62, 62}, {0.75f, 0.92f, 1.0f, 1}, 31);
    beam.waterUI = &canvas;
    beam.waterText = &ui::MakeText(s, pill.gameObject(), "BeamWaterText", {0.5f, 0.5f}, {30, 0}, {190, 104}, "0", 86);

    label.SetActive(false);
    ShowWith& showWith = beamObject.AddComponent<ShowWith>();
    showWith.target = &root;
    showWith.children = {"WaterUI", "BeamStart"};

    FarmAtPathEnd& place = cameraPoint.AddComponent<FarmAtPathEnd>();
    place.farm = &root;
    place.followers = {&cameraPoint, &beamObject};
    return {&farm, &beam};
}

}  // namespace rw::content
