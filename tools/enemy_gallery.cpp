// enemy_gallery: pictures of the four enemy kinds on a level's path, alive and
// defeated, from the player's camera and close up.
//   enemy_gallery OUTDIR [--size WxH]
// Draws offscreen unless SDL_VIDEODRIVER names another driver.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/enemy_templates.h"
#include "content/level_template.h"
#include "content/themes.h"
#include "enemies/enemy_body.h"
#include "game/level_settings.h"
#include "backends/window_backend.h"
#include "platform/animator/animator.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"
#include "player/water_missle.h"

namespace rw {
namespace {

// A fixed step makes frame counts mean time: 6 frames are 0.1 s, 30 are half a second.
constexpr double kDt = 1.0 / 60.0;

// The path runs straight along z at x = 0. PlayerView depends on that, since it keeps the camera
// at x = 0 and only moves it along z.
LevelData GalleryLevel() {
    LevelData l;
    l.name = "gallery";
    l.theme = 0;
    l.path = {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {0, 0, 90}};
    l.enemies = {
        {EnemyKind::Skeleton, 0.14f, 12, 0.3f},
        {EnemyKind::Orc, 0.27f, 30, 0.7f, 3, 2.5f},
        {EnemyKind::Bat, 0.40f, 18, 0.35f, 8, 3, 0.4f},
        {EnemyKind::Dragon, 0.55f, 45, 0.5f, 8, 3, 0.4f},
    };
    return l;
}

// main sets `dir` and calls Start before Run. Start fills `window` and Build fills `camera`; these
// and `bodies` are plain pointers to things the runtime or its scene holds.
struct Gallery {
    Runtime runtime;
    WindowBackend* window = nullptr;
    Camera* camera = nullptr;
    std::vector<EnemyBody*> bodies;
    std::string dir;

    bool Start(int w, int h, std::string& error) {
        // SDL reads this variable when its video starts, so it must be set before the backend is
        // created.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings ws;
        ws.width = w;
        ws.height = h;
        ws.msaaSamples = 4;
        ws.renderScale = 1;
        auto backend = WindowBackend::Create(ws);
        if (!backend) {
            error = backend.error;
            return false;
        }
        // The pointer is taken before the next line moves ownership to the runtime and leaves
        // `backend.object` empty.
        window = backend.object.get();
        runtime.SetBackend(std::move(backend.object));
        runtime.screen() = {w, h};
        runtime.pacing() = {-1, 0};
        // The services are installed before the scene is loaded, because Build already uses
        // components and systems such as SceneLighting.
        Input::Install(runtime);
        UiSystem::Install(runtime);
        InstallTweens(runtime);
        InstallPhysics(runtime);
        InstallRendering(runtime);
        content::InstallContentServices(runtime);
        runtime.RegisterScene("Gallery", [this](Scene& s) { Build(s); });
        runtime.LoadSceneNow("Gallery");
        return true;
    }

    void Build(Scene& s) {
        const std::vector<content::Theme> themes = content::LoadThemes(content::Assets::ContentDir() + "/themes.json");
        LevelData data = GalleryLevel();
        LevelData bare = data;
        bare.enemies.clear();  // this gallery places them itself
        const content::Theme& theme = themes.front();
        content::ThemeMaterials mats = content::MakeThemeMaterials(theme);
        TemplateRef level = content::MakeLevelTemplate({bare, theme, mats});
        // The lift of 0.6 is the height of the path's surface. The shadow height below and the
        // camera height in PlayerView repeat that number, so the three must change together.
        GameObject& root = level->Instantiate(s, axis::up * 0.6f, kIdentity);

        GameObject& cam = s.CreateObject("Main Camera");
        cam.SetTag(Camera::MAIN_CAMERA_TAG);
        camera = &cam.AddComponent<Camera>();
        GameObject& sun = s.CreateObject("Sun");
        sun.SetRotation(EulerDegrees(45, 30, 0));
        sun.AddComponent<Light>().color = theme.light;
        GameObject& ground = s.CreateObject("Ground");
        ground.SetPosition({0, -1.5f, 0});
        ground.AddComponent<MeshRenderer>(meshes::Plane(Vec2(1200), 1), mats.ground);
        SceneLighting& lighting = s.System<SceneLighting>();
        lighting.skybox = mats.sky;
        lighting.fogColor = theme.fog;
        lighting.shadowGroundHeight = 0.6f;  // the path's surface
        lighting.RefreshEnvironment();

        Spline* spline = root.GetComponentInChildren<Spline>();
        // Passes `data`, the copy that kept its enemy list. The spline comes from the level
        // instantiated above, so that step has to be first.
        content::BuildEnemies(s, root, *spline, data);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kDt);
    }

    void Look(Vec3 from, Vec3 at) {
        camera->gameObject().SetPosition(from);
        camera->gameObject().LookAt(at);
    }

    bool Shot(const std::string& name, int frames = 8) {
        // A few frames from where the camera now is: enemies that came into its view
        // start being posed again.
        Frames(frames);
        std::string path = dir + "/" + name + ".png";
        // A failed save is printed and returned but stops nothing, so the remaining pictures are
        // still taken.
        bool ok = window->SaveScreenshot(path);
        std::printf("%s %s\n", ok ? "wrote" : "failed", path.c_str());
        return ok;
    }

    // A missile strong enough for anything, fired at the body from the character's side.
    void Shoot(EnemyBody& body) {
        Scene& s = runtime.scene();
        Collider* hit = body.HarmfulCollider();
        // Without a harmful collider the aim falls back to the body's own position.
        Vec3 aim = hit ? hit->gameObject().position() : body.gameObject().position();
        GameObject& m = s.CreateObject("Missile");
        m.SetTag(EnemyBody::MISSLE_TAG);
        // Starting 1.6 units away at speed 16, the missile covers the distance in 0.1 s, about 6
        // frames. Gravity is off, so it flies level along z.
        m.SetPosition(aim + Vec3(0, 0, -1.6f));
        RigidBody& rb = m.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        m.AddComponent<SphereCollider>().SetRadius(0.25f);
        m.AddComponent<MeshRenderer>(meshes::Sphere(0.25f), Material::Make("water", {0.3f, 0.7f, 1, 1}));
        WaterMissle& w = m.AddComponent<WaterMissle>();
        w.Level = 100000;
        // The missile is put together by hand, so its links to its own body and collider are
        // filled in here.
        w.rigidBody = &rb;
        w.collider = m.GetComponent<Collider>();
        rb.SetVelocity({0, 0, 16});
    }

    // The game's camera behind and above a character standing `ahead` units before z.
    void PlayerView(float z, float ahead) {
        // The camera stays 7.5 units behind the character. For an enemy at z = 30 and `ahead` 7,
        // the character is at 23 and the camera at 15.5. PlayerView(0, -7.5) puts the camera at z
        // = 0, the start of the path, for the overviews.
        const float character = z - ahead;
        camera->gameObject().SetPosition({0, 0.6f + 1 + 5.5f, character - 7.5f});
        camera->gameObject().SetRotation(EulerDegrees(22, 0, 0));
    }

    // Looks from the low-z side, the one the missiles come from, at a point 0.8 above the body's
    // origin.
    void CloseUp(const EnemyBody& b) {
        Vec3 p = b.gameObject().position();
        Look(p + Vec3(1.8f, 2.0f, -5.4f), p + Vec3(0, 0.8f, 0));
    }

    int Run() {
        Frames(45);
        // These pointers are used until the last picture, well after the missiles hit, so a
        // defeated body must stay in the scene.
        bodies = runtime.scene().FindObjectsOfType<EnemyBody>();
        PlayerView(0, -7.5f);
        bool ok = Shot("overview_alive");
        for (EnemyBody* b : bodies) {
            PlayerView(b->gameObject().position().z, 7);
            // `&=` remembers one failure while the Shot on its right still runs each time.
            ok &= Shot(std::string(b->KindName()) + "_alive");
            CloseUp(*b);
            ok &= Shot(std::string(b->KindName()) + "_closeup_alive");
        }
        // Each attacks as it would on touching the character (the flag is up for 0.1 s).
        for (EnemyBody* b : bodies) {
            auto* a = b->gameObject().GetComponent<Animator>();
            CloseUp(*b);
            // The camera has just moved, so these frames let the enemy start being posed before
            // its attack begins.
            Frames(8);
            a->SetBool(EnemyBody::ANIMATOR_ATTACK_KEY, true);
            Frames(6);
            a->SetBool(EnemyBody::ANIMATOR_ATTACK_KEY, false);
            // Two frames instead of the usual eight: the picture shows the enemy 8 frames, about
            // 0.13 s, after the flag went up, before the attack has long passed.
            ok &= Shot(std::string(b->KindName()) + "_closeup_attack", 2);
        }
        // All missiles are fired first and then share one wait of half a second, enough for the
        // flight of about 0.1 s and some of the fall.
        for (EnemyBody* b : bodies) Shoot(*b);
        Frames(30);
        PlayerView(0, -7.5f);
        ok &= Shot("overview_defeated");
        for (EnemyBody* b : bodies) {
            PlayerView(b->gameObject().position().z, 7);
            ok &= Shot(std::string(b->KindName()) + "_defeated");
            CloseUp(*b);
            ok &= Shot(std::string(b->KindName()) + "_closeup_defeated");
        }
        return ok ? 0 : 1;
    }
};

}  // namespace
}  // namespace rw

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: enemy_gallery OUTDIR [--size WxH]\n");
        return 2;
    }
    int w = 540, h = 1170;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        char x = 0;
        // sscanf must fill all three fields and the middle one must be an x, so "540x1170" passes
        // and "540" or "540:1170" does not. The value is skipped only after it has passed.
        if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w > 0 &&
            h > 0) {
            ++i;
        } else {
            std::fprintf(stderr, "enemy_gallery: unknown or incomplete option \"%s\"\n", a.c_str());
            return 2;
        }
    }
    // Build is registered through a lambda that captures `this`, so the gallery must not move; on
    // the heap it keeps one address.
    auto gallery = std::make_unique<rw::Gallery>();
    gallery->dir = argv[1];
    // Creates missing parent folders too and accepts a folder that already exists.
    std::filesystem::create_directories(gallery->dir);
    std::string error;
    // Exit code 1 means the window could not start or a picture failed, 2 a wrong command line.
    if (!gallery->Start(w, h, error)) {
        std::fprintf(stderr, "enemy_gallery: %s\n", error.c_str());
        return 1;
    }
    return gallery->Run();
}
