#include "content/scenes.h"

#include "audio/audio_player.h"
#include "content/assets.h"
#include "content/menus.h"
#include "farm/farm.h"
#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/camera.h"
#include "platform/render/light.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "player/camera_controller.h"
#include "player/game_object_pool.h"

namespace rw::content {

namespace {

// Where the farm stands, away from every level's path; the camera glides there.
constexpr Vec3 kFarmPosition{0, 0, -40};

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
    Assets& assets = Assets::Of(s.runtime());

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
    cc.wateringRotation = EulerDegrees(62, 0, 0);

    GameObject& sun = s.CreateObject("Directional Light");
    sun.SetRotation(EulerDegrees(45, 30, 0));
    Light& light = sun.AddComponent<Light>();

    GameObject& ground = s.CreateObject("DistantGround");
    ground.SetPosition({0, -1.5f, 0});
    MeshRenderer& groundRenderer = ground.AddComponent<MeshRenderer>(meshes::Plane(Vec2(1200), 1), Material::Make("ground", {0.46f, 0.76f, 0.36f, 1}));

    AudioPlayer& audio = BuildAudioPlayer(s, assets.clips);
    GameObjectPool& pool = s.CreateObject(GameObjectPool::GAMEOBJECT_POOL_OBJECT_NAME).AddComponent<GameObjectPool>();
    pool.waterMissle_Prefab = assets.waterMissle;
    pool.waterMisslePool_Size = 4;
    pool.waterCollectedPS_Prefab = assets.waterCollected;
    pool.waterCollectedPSPool_Size = 6;

    GameObject& farmRoot = s.CreateObject("Farm");
    farmRoot.SetPosition(kFarmPosition);
    Farm& farm = farmRoot.AddComponent<Farm>();
    GameObject& farmCamera = s.CreateObject("FarmCameraPoint");
    farmCamera.SetPosition(kFarmPosition + Vec3{0, 13, -7.5f});
    farm.cameraPosition = &farmCamera;
    farmRoot.SetActive(false);

    GameObject& beamObject = s.CreateObject(WaterBeam::WATER_BEAM_OBJECT_NAME);
    beamObject.SetPosition(kFarmPosition + Vec3{0, 6, -6});
    WaterBeam& beam = beamObject.AddComponent<WaterBeam>();

    GameObject& gcObject = s.CreateObject(GameController::GAME_CONTROLLER_OBJECT_NAME);
    GameController& gc = gcObject.AddComponent<GameController>();
    gc.Levels = assets.levelTemplates;
    gc.Character = assets.character;
    gc.LevelWinGold = assets.economy.levelWinGold;
    gc.FlowerBlossomRewards = assets.economy.flowerBlossomRewards;
    gc.InitialFlowerBlossomReward = assets.economy.initialFlowerBlossomReward;
    gc.farm = &farm;
    gc.waterBeam = &beam;
    gc.audioPlayer = &audio;
    gc.directionalLight = &light;
    gc.distantGroundRenderer = &groundRenderer;

    BuildMenus(s, MenuRefs{&gc, &audio});
}

}  // namespace

void RegisterScenes(Runtime& runtime) { runtime.RegisterScene(MAIN_SCENE, BuildMainScene); }

}  // namespace rw::content
