#include "content/scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "audio/audio_player.h"
#include "content/assets.h"
#include "content/farm_content.h"
#include "content/farm_probes.h"
#include "content/menus.h"
#include "content/run_screens.h"
#include "devtools/gui_controller.h"
#include "farm/farm.h"
#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/light.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "player/camera_controller.h"
#include "player/game_object_pool.h"

namespace rw::content {

namespace {

// Where the farm stands, away from every level's path; the camera glides there.
constexpr Vec3 kFarmPosition{0, 0, -40};
constexpr float kDistantGroundHeight = -1.5f;

// How far below any point of a collider its bottom can be.
float Reach(const Collider& c) {
    const Vec3 s = glm::abs(c.gameObject().lossyScale());
    const float k = std::max({s.x, s.y, s.z});
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return glm::length(b->size()) * k;
    if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) return 2 * sp->radius() * k;
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) return std::max(cap->height(), 2 * cap->radius()) * k;
    return 2 * k;
}

}  // namespace

// A ray straight down passes through moving bodies (the character, enemies: a shadow
// never falls on its own caster, whose centre the ray starts in) to the first solid,
// static collider, such as the raised path.
//
// Every ray brings the physics world up to date first, which costs more than the ray,
// so heights are kept for a second on a grid of 0.25 m (and 1 m of height): props ask
// the same cell every frame, the character a new one every frame or two. A rebuilt
// level is under its shadows within a second.
void ShadowsOnTheGround(Scene& s) {
    SceneLighting& lighting = s.System<SceneLighting>();
    lighting.shadowGroundHeight = kDistantGroundHeight;  // the distant ground has no collider
    PhysicsWorld* world = &s.System<PhysicsWorld>();
    struct Cache {
        std::unordered_map<std::uint64_t, std::optional<float>> heights;
        long long since = 0;
    };
    auto cache = std::make_shared<Cache>();
    const Time* time = &s.runtime().time();
    lighting.groundProbe = [world, cache, time](Vec3 from) -> std::optional<float> {
        constexpr long long kKeepFrames = 60;
        if (time->frameCount - cache->since >= kKeepFrames || cache->heights.size() > 4096) {
            cache->heights.clear();
            cache->since = time->frameCount;
        }
        auto cell = [](float v, float size) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / size)) & 0x1FFFFF); };
        const std::uint64_t key = cell(from.x, 0.25f) | cell(from.z, 0.25f) << 21 | cell(from.y, 1.0f) << 42;
        if (auto it = cache->heights.find(key); it != cache->heights.end()) return it->second;

        std::optional<float> ground;
        Vec3 origin = from;
        for (int i = 0; i < 4; ++i) {
            auto hit = world->Raycast(origin, -axis::up, 200, false);
            if (!hit) break;
            if (!hit->rigidBody) {
                ground = hit->point.y;
                break;
            }
            origin = hit->point - axis::up * (Reach(*hit->collider) + 0.01f);
        }
        cache->heights.emplace(key, ground);
        return ground;
    };
}

namespace {

void BuildDeveloperOverlay(Scene& s, const Assets& assets) {
    GUIController& gui = s.CreateObject("GUIController").AddComponent<GUIController>();
    // The day sky of the first theme and a sky of another mood to switch to.
    const auto& themes = assets.themes;
    gui.skyboxProc = MakeThemeSky(themes.front());
    const auto other = std::find_if(themes.begin(), themes.end(), [](const Theme& t) { return t.name == "Sunset"; });
    gui.skyboxStat = MakeThemeSky(other != themes.end() ? *other : themes.back());
}

AudioPlayer& BuildAudioPlayer(Scene& s, const GameClips& clips) {
    GameObject& o = s.CreateObject(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
    o.AddComponent<AudioSource>();
    GameObject& music = s.CreateObject("Music", &o);
    AudioSource& musicSource = music.AddComponent<AudioSource>();
    musicSource.clip = clips.music;
    musicSource.loop = true;

    AudioPlayer& a = o.AddComponent<AudioPlayer>();
    a.musicSource = &musicSource;
    a.buttonClicks = clips.buttonClicks;
    a.win = clips.win;
    a.lose = clips.lose;
    a.positiveCollectible = clips.positiveCollectible;
    a.toggleClick = clips.toggleClick;
    a.coinsSound = clips.coinsSound;
    a.successfulAction = clips.successfulAction;
    a.failedAction = clips.failedAction;
    a.missleLaunch = clips.missleLaunch;
    a.missleImpact = clips.missleImpact;
    a.enemyAttack = clips.enemyAttack;
    a.transitionToFarm = clips.transitionToFarm;
    a.gatePass = clips.gatePass;
    a.blossom = clips.blossom;
    a.waterCollected = clips.waterCollected;
    a.positiveActionGeneral = clips.positiveActionGeneral;
    return a;
}

void BuildMainScene(Scene& s) {
    Assets& assets = s.runtime().Service<Assets>();
    ShadowsOnTheGround(s);

    GameObject& cam = s.CreateObject("Main Camera");
    cam.SetTag(Camera::MAIN_CAMERA_TAG);
    cam.SetPosition({0, 6, -8});
    cam.SetRotation(EulerDegrees(20, 0, 0));
    Camera& camera = cam.AddComponent<Camera>();
    camera.fieldOfView = 60;
    CameraController& cc = cam.AddComponent<CameraController>();
    cc.normalRotation = EulerDegrees(24, 0, 0);
    // Close behind the character: a long smoothing time leaves the camera a few
    // units further back at running speed and swinging wide on curves.
    cc.smoothDamp = 0.3f;
    cc.wateringRotation = FarmCameraRotation();

    GameObject& sun = s.CreateObject("Directional Light");
    sun.SetRotation(EulerDegrees(45, 30, 0));
    Light& light = sun.AddComponent<Light>();

    GameObject& ground = s.CreateObject("DistantGround");
    ground.SetPosition({0, kDistantGroundHeight, 0});
    MeshRenderer& groundRenderer = ground.AddComponent<MeshRenderer>(meshes::Plane(Vec2(1200), 1), Material::Make("ground", {0.46f, 0.76f, 0.36f, 1}));

    AudioPlayer& audio = BuildAudioPlayer(s, assets.clips);
    GameObjectPool& pool = s.CreateObject(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME).AddComponent<GameObjectPool>();
    pool.waterMissle_Prefab = assets.waterMissle;
    pool.waterMisslePool_Size = 4;
    pool.waterCollectedPS_Prefab = assets.waterCollected;
    pool.waterCollectedPSPool_Size = 6;

    BuiltFarm farm = BuildFarm(s, kFarmPosition);
    FarmTemplates& flowers = s.runtime().Service<FarmTemplates>();

    GameObject& gcObject = s.CreateObject(GameController::GAME_CONTROLLER_OBJECT_NAME);
    GameController& gc = gcObject.AddComponent<GameController>();
    gc.Levels = assets.levelTemplates;
    gc.Character = assets.character;
    gc.LevelWinGold = assets.economy.levelWinGold;
    gc.FlowerBlossomRewards = assets.economy.flowerBlossomRewards;
    gc.InitialFlowerBlossomReward = assets.economy.initialFlowerBlossomReward;
    gc.Flowers = flowers.flowers;
    gc.InitialFlower = flowers.initialFlower;
    gc.farm = farm.farm;
    gc.waterBeam = farm.beam;
    gc.audioPlayer = &audio;
    gc.directionalLight = &light;
    gc.distantGroundRenderer = &groundRenderer;

    BuildMenus(s, MenuRefs{&gc, &audio});
    BuildRunScreens(s, gc, &audio);
    RegisterFarmProbes(s.runtime());
    BuildDeveloperOverlay(s, assets);
}

}  // namespace

void RegisterScenes(Runtime& runtime) { runtime.RegisterScene(MAIN_SCENE, BuildMainScene); }

}  // namespace rw::content
