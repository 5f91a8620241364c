/*
 * Fires a beam from this object at whatever the pointer is on and drains the water as it does so.
 * Tick makes the beam objects on a press, removes them on release and, while the pointer is held,
 * casts a ray from the camera to find the aim. ShootBeamInDir then casts a second ray from the
 * beam's own origin, which decides where the line ends and which flower is watered. When the water
 * runs out the beam removes itself and ends the level as won.
 */
#include "farm/water_beam.h"

#include <cmath>
#include <string>

#include "audio/audio_player.h"
#include "farm/flower.h"
#include "game/game_controller.h"
#include "platform/camera.h"
#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw {

namespace {

// Faces `o` away from `eye`, so that what is drawn on its front is seen from there.
void FaceAwayFrom(GameObject& o, Vec3 eye) { o.SetRotation(LookRotation(o.position() - eye, axis::up)); }

}  // namespace

float WaterBeam::IntensityFor(float w) {
    // Small amounts return here, which also keeps zero and negative water from the logarithm. For
    // 100, log2 is about 6.64, so the result is 2^(6 - 2) = 16.
    if (w <= 10) return 1;
    return std::exp2(std::floor(std::log2(static_cast<double>(w))) - 2);
}

// Both branches meet at 5.2 for 500, so the size has no jump there; with no water it is still 0.2.
float WaterBeam::BeamScaleFor(float w) { return w >= 500 ? 5.2f : w / 100 + 0.2f; }

void WaterBeam::OnFirstRun() {
    Scene& s = scene();
    GameObject& self = gameObject();
    if (beamStartPrefab) {
        GameObject& start = beamStartPrefab->Instantiate(s, self.position(), EulerDegrees(-90, 0, 0));
        start.SetParent(&self, true);
        beamStart = &start;
    }
    if (GameObject* o = s.Find(GameController::GAME_CONTROLLER_OBJECT_NAME))
        gameController = o->GetComponent<GameController>();
    // Every end effect made from now on plays its spray at the effects volume.
    if (beamEndPrefab)
        if (GameObject* o = s.Find(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME))
            if (auto* audio = o->GetComponent<AudioPlayer>()) beamEndPrefab->tuning.audioVolume = audio->AudioVolume();
}

void WaterBeam::Tick() {
    if (waterText) waterText->SetText(std::to_string(static_cast<long long>(std::floor(water))));
    if (!StateActive) return;

    Scene& s = scene();
    Runtime& rt = runtime();
    Camera* cam = Camera::Main(s);
    const Vec3 eye = cam ? cam->gameObject().position() : Vec3(0);
    if (waterUI && cam) FaceAwayFrom(waterUI->gameObject(), eye);

    beamScale = BeamScaleFor(water);
    if (beamStart) beamStart->SetLocalScale(Vec3(beamScale));

    const Input& input = rt.Service<Input>();
    if (input.KeyDown(Key::Escape)) rt.Quit();

    if (input.PointerPressed()) {
        if (beamEndPrefab) beamEnd = &beamEndPrefab->Instantiate(s, Vec3(0), kIdentity);
        if (beamLineRendererPrefab) {
            beam = &beamLineRendererPrefab->Instantiate(s, Vec3(0), kIdentity);
            line = beam->GetComponent<LineRenderer>();
        }
        beamInitiated = true;
    }
    if (input.PointerReleased()) {
        // At rest the origin effect points away from the camera.
        if (beamStart && cam) FaceAwayFrom(*beamStart, eye);
        if (beamEnd) s.Destroy(*beamEnd);
        if (beam) s.Destroy(*beam);
        beamInitiated = false;
    }
    // A pointer already down when the watering began does not fire: it takes a press seen by this
    // method.
    if (!input.PointerHeld() || !beamInitiated) return;

    if (line) line->widthMultiplier = beamScale;
    if (beamEnd) beamEnd->SetLocalScale(Vec3(beamScale));

    if (!cam) return;
    const Screen& screen = rt.screen();
    std::optional<RaycastHit> hit = s.System<PhysicsWorld>().Raycast(cam->ScreenPointToRay(input.pointerPosition(), screen.width, screen.height));
    if (!hit) return;  // pointing at nothing spends nothing

    const Vec3 p = gameObject().position();
    // Aiming through the hit point from the beam's origin means that something nearer on that line
    // can take the water instead.
    ShootBeamInDir(p, hit->point - p);

    intensity = IntensityFor(water);
    // With 100 water left this is 16 * 5 = 80 per second, and the rate drops in steps as the water
    // does.
    waterDose = intensity * slowestWaterConsumtion * time().deltaTime;
    water -= waterDose;
    if (water <= 0) {
        if (beam) s.Destroy(*beam);
        if (beamEnd) s.Destroy(*beamEnd);
        s.Destroy(gameObject());
        if (gameController) gameController->Endgame(true);
    }
}

void WaterBeam::ShootBeamInDir(Vec3 start, Vec3 dir) {
    if (line) {
        line->SetPositionCount(2);
        line->SetPosition(0, start);
    }
    Vec3 end = gameObject().position() + dir * 100.0f;
    if (std::optional<RaycastHit> hit = scene().System<PhysicsWorld>().Raycast(start, dir)) {
        // Stops the end effect short of the surface, back along the ray: a hit 8 away with an
        // offset of 1 ends at 7.
        end = hit->point - glm::normalize(dir) * beamEndOffset;
        // The dose handed on is the one spent in the previous firing frame.
        if (hit->collider->CompareTag(Flower::FLOWER_TAG) && gameController)
            if (Flower* f = hit->gameObject().GetComponent<Flower>()) gameController->FlowerWatered(*f, waterDose);
    }
    if (beamEnd) beamEnd->SetPosition(end);
    if (line) line->SetPosition(1, end);
    if (beamStart && beamEnd) {
        beamStart->LookAt(beamEnd->position());
        beamEnd->LookAt(beamStart->position());
    }
    if (line && line->sharedMaterial) {
        Material& m = *line->sharedMaterial;
        // Repeats the texture by length so that it is not stretched: a line of 12 at scale 3 shows
        // it 4 times.
        m.mainTextureScale = {glm::distance(start, end) / textureLengthScale, 1};
        m.mainTextureOffset.x -= time().deltaTime * textureScrollSpeed;
    }
}

}  // namespace rw
