#include "content/character.h"

#include <algorithm>
#include <cmath>

#include "content/particle_presets.h"
#include "content/run_templates.h"
#include "content/scene_wiring.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"

namespace rw::content {

namespace {

using Condition = AnimatorController::Condition;

Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

struct CharacterTuning {
    Color robe{0.42f, 0.30f, 0.86f, 1};
    Color trim{1.0f, 0.82f, 0.30f, 1};
    Color hat{0.30f, 0.20f, 0.68f, 1};
    Color skin{1.0f, 0.82f, 0.68f, 1};
    Color beard{0.96f, 0.96f, 0.98f, 1};
    Color wandWood{0.55f, 0.36f, 0.20f, 1};
    Color wandTip{0.45f, 0.85f, 1.0f, 1};
    ClipRef chargeClip, hoverClip;
    // Controller tuning: a quick chase, so the character stays close to its lane point.
    float horizontalSpeed = 7;
    float lambdaMaxChangeSpeed = 4;
    float runToCastSpeed = 1;
};

// Where the parts sit, in the character's space: its origin is one unit above the
// path, its robe hem hovers a little above it.
constexpr float kHem = -0.88f;
constexpr Vec3 kShoulderL{-0.17f, 0.98f, 0.02f};  // in Body space
constexpr Vec3 kShoulderR{0.17f, 0.98f, 0.02f};
constexpr float kArm = 0.46f;
// The wand's own tilt on the hand: carried upright and a little back while running.
constexpr float kWandTilt = -40;
// Casting: the wand arm reaches forward, a little below level and turned in, and the
// wand (its full 130-degree swing plus this tilt) runs on along it, so its tip, and
// the drop held there, sits on the character's centre line about 1.1 units ahead, at
// chest height: the missile flies where the character faces, clear of the caster.
constexpr float kCastArmPitch = -80;
constexpr float kCastArmTurn = -8;
constexpr float kCastWandTilt = 44;

MeshRef BodyMesh(const CharacterTuning& t) {
    MeshBuilder b;
    b.Add(*meshes::Cone(0.5f, 1.3f, 20), {0, 0.65f, 0}, kIdentity, Vec3(1), t.robe);
    // Shoulders and a collar round the top of the robe.
    b.Add(*meshes::Sphere(0.2f, 14, 8), {0, 1.0f, 0}, kIdentity, {1.15f, 0.75f, 0.95f}, t.robe);
    b.Add(*meshes::Torus(0.16f, 0.05f, 16, 6), {0, 1.1f, 0}, kIdentity, Vec3(1), t.trim);
    b.Add(*meshes::Torus(0.47f, 0.05f, 20, 6), {0, 0.04f, 0}, kIdentity, Vec3(1), t.trim);
    b.Add(*meshes::Sphere(0.27f, 16, 10), {0, 1.3f, 0}, kIdentity, Vec3(1), t.skin);
    // Long white hair at the back of the head: what the camera behind sees.
    b.Add(*meshes::Sphere(0.28f, 14, 9), {0, 1.27f, -0.06f}, kIdentity, {1.02f, 1.05f, 0.95f}, t.beard);
    // Beard, tip down, and a nose.
    b.Add(*meshes::Cone(0.2f, 0.42f, 12), {0, 1.08f, 0.15f}, AngleAxisDegrees(180, axis::forward) * AngleAxisDegrees(-18, axis::right),
          Vec3(1), t.beard);
    b.Add(*meshes::Sphere(0.06f, 8, 5), {0, 1.3f, 0.27f}, kIdentity, Vec3(1), Rgb(1.0f, 0.70f, 0.60f));
    b.Add(*meshes::Sphere(0.035f, 6, 4), {-0.09f, 1.37f, 0.24f}, kIdentity, Vec3(1), Rgb(0.12f, 0.10f, 0.18f));
    b.Add(*meshes::Sphere(0.035f, 6, 4), {0.09f, 1.37f, 0.24f}, kIdentity, Vec3(1), Rgb(0.12f, 0.10f, 0.18f));
    return b.Build("wizard body");
}

MeshRef HatMesh(const CharacterTuning& t) {
    MeshBuilder b;
    b.Add(*meshes::Cylinder(0.46f, 0.04f, 20), {0, 0, 0}, kIdentity, Vec3(1), t.hat);
    b.Add(*meshes::Torus(0.3f, 0.05f, 18, 6), {0, 0.05f, 0}, kIdentity, Vec3(1), t.trim);
    b.Add(*meshes::Cone(0.3f, 0.55f, 16), {0, 0.3f, -0.02f}, AngleAxisDegrees(-8, axis::right), Vec3(1), t.hat);
    b.Add(*meshes::Cone(0.14f, 0.32f, 12), {0, 0.66f, -0.12f}, AngleAxisDegrees(-30, axis::right), Vec3(1), t.hat);
    b.Add(*meshes::Sphere(0.06f, 8, 5), {0, 0.16f, 0.28f}, kIdentity, Vec3(1), t.trim);
    return b.Build("wizard hat");
}

MeshRef ArmMesh(const CharacterTuning& t) {
    MeshBuilder b;
    // A sleeve that flares towards the wrist, with a trim and the hand in it.
    b.Add(*meshes::Sphere(0.09f, 8, 5), Vec3(0), kIdentity, Vec3(1), t.robe);
    b.Add(*meshes::Cone(0.14f, kArm, 10), {0, -kArm * 0.45f, 0}, kIdentity, {1, 1, 1}, t.robe);
    b.Add(*meshes::Torus(0.13f, 0.03f, 12, 5), {0, -kArm * 0.9f, 0}, kIdentity, Vec3(1), t.trim);
    b.Add(*meshes::Sphere(0.075f, 8, 5), {0, -kArm, 0}, kIdentity, Vec3(1), t.skin);
    return b.Build("wizard arm");
}

MeshRef WandMesh(const CharacterTuning& t) {
    MeshBuilder b;
    b.Add(*meshes::Cylinder(0.03f, 0.8f, 8), {0, 0.3f, 0}, kIdentity, Vec3(1), t.wandWood);
    b.Add(*meshes::Sphere(0.075f, 10, 6), {0, 0.72f, 0}, kIdentity, Vec3(1), t.wandTip);
    return b.Build("wand");
}

// The wizard's meshes follow from its tuning alone: made with its template, once, and
// shared by the character of every level played.
struct WizardMeshes {
    MeshRef body, hat, arm, wand;
};

ParticleSystem& HoverEffect(Scene& s, GameObject& root, const char* name, float x) {
    GameObject& o = s.CreateObject(name, &root);
    o.SetLocalPosition({x, kHem + 0.02f, -0.05f});
    o.SetLocalRotation(LookRotation(-axis::up, axis::forward));  // emits downwards
    return AddParticles(o, "Hover");
}

float Wave(float t, float hz) { return std::sin(t * hz * 6.2831853f); }
Quat RotX(float deg) { return AngleAxisDegrees(deg, axis::right); }
Quat RotZ(float deg) { return AngleAxisDegrees(deg, axis::forward); }
Quat RotY(float deg) { return AngleAxisDegrees(deg, axis::up); }
// A fixed turn as SetRotation would normalise it, made once.
Quat Unit(Quat q) { return glm::normalize(q); }

}  // namespace

std::shared_ptr<AnimatorController> MakeWizardAnimatorController() {
    auto c = std::make_shared<AnimatorController>();
    using P = PlayerController;
    c->AddBool(P::ANIMATOR_GAME_STARTED_KEY);
    c->AddBool(P::ANIMATOR_FLOATING_KEY);
    c->AddBool(P::ANIMATOR_CAST_SPELL_KEY);
    c->AddBool(P::ANIMATOR_LOST_KEY);
    c->AddBool(P::ANIMATOR_WATER_DANCE_KEY);
    c->AddFloat(P::ANIMATOR_RUN_TO_CAST_KEY);

    const Vec3 body{0, kHem, 0};
    // The poses run every frame: bones by number, and each turn that does not move
    // with time made once here.
    struct Bones {
        int body, hat, armL, armR, wandMesh;
    };
    const Bones b{c->BoneId("Body"), c->BoneId("Hat"), c->BoneId("ArmL"), c->BoneId("ArmR"), c->BoneId("WandMesh")};
    // Waiting in the menu: a slow breath and a hat that nods along.
    c->AddState("Idle", [body, b, armL = Unit(RotZ(-8)), armR = Unit(RotZ(8))](Pose& p) {
        const float t = p.time();
        p.SetPosition(b.body, body + Vec3(0, 0.03f * Wave(t, 0.5f), 0));
        p.SetRotation(b.hat, RotZ(3 * Wave(t, 0.25f)));
        p.SetNormalizedRotation(b.armL, armL);
        p.SetNormalizedRotation(b.armR, armR);
    });
    // Running leans into the path and bobs; casting leans back with the wand arm out.
    auto run = [body, b, lean = RotX(10), armLOut = RotZ(-10), armROut = RotZ(10), hat = Unit(RotX(-6))](Pose& p) {
        const float t = p.time();
        const float stride = Wave(t, 1.6f);
        p.SetPosition(b.body, body + Vec3(0, 0.05f + 0.05f * std::fabs(stride), 0));
        p.SetRotation(b.body, lean * RotZ(2 * Wave(t, 0.8f)));
        p.SetRotation(b.armL, RotX(28 * stride + 10) * armLOut);
        p.SetRotation(b.armR, RotX(-20 * stride + 12) * armROut);
        p.SetNormalizedRotation(b.hat, hat);
    };
    auto cast = [body, b, lean = Unit(RotX(-4)), armL = Unit(RotX(-25) * RotZ(-22)),
                 armR = Unit(RotY(kCastArmTurn) * RotX(kCastArmPitch)), wand = Unit(RotX(kCastWandTilt)),
                 hat = Unit(RotX(4))](Pose& p) {
        const float t = p.time();
        p.SetPosition(b.body, body + Vec3(0, 0.08f + 0.02f * Wave(t, 3), 0));
        p.SetNormalizedRotation(b.body, lean);
        p.SetNormalizedRotation(b.armL, armL);
        p.SetNormalizedRotation(b.armR, armR);
        p.SetNormalizedRotation(b.wandMesh, wand);
        p.SetNormalizedRotation(b.hat, hat);
    };
    c->AddBlendState("Run", P::ANIMATOR_RUN_TO_CAST_KEY, {{0, run}, {1, cast}});
    // Steering: floats higher, arms out for balance.
    c->AddState("Float", [body, b, lean = Unit(RotX(6)), hat = Unit(RotX(-10))](Pose& p) {
        const float t = p.time();
        const float sway = Wave(t, 1.2f);
        p.SetPosition(b.body, body + Vec3(0, 0.16f + 0.04f * sway, 0));
        p.SetNormalizedRotation(b.body, lean);
        p.SetRotation(b.armL, RotZ(-48 + 6 * sway));
        p.SetRotation(b.armR, RotZ(48 - 6 * sway));
        p.SetNormalizedRotation(b.hat, hat);
    });
    // The thrust of a launch: the body leans after the missile, the wand arm pushes on
    // along the line it was cast on and a little up, and the wand flicks up. The swing
    // is back to nothing by now: the wand's own tilt does the flick, and stays within
    // half a turn of its rest so that the way back to running swings it up, not
    // through the robe.
    c->AddState("Cast", [body, b, lean = Unit(RotX(12)), armL = Unit(RotX(20) * RotZ(-25)),
                         armR = Unit(RotY(kCastArmTurn) * RotX(kCastArmPitch - 20)), wand = Unit(RotX(kWandTilt + 175)),
                         hat = Unit(RotX(-12))](Pose& p) {
        p.SetPosition(b.body, body + Vec3(0, 0.1f, 0.05f));
        p.SetNormalizedRotation(b.body, lean);
        p.SetNormalizedRotation(b.armL, armL);
        p.SetNormalizedRotation(b.armR, armR);
        p.SetNormalizedRotation(b.wandMesh, wand);
        p.SetNormalizedRotation(b.hat, hat);
    });
    // Knocked back: topples over backwards, lies a moment, sits up dazed.
    c->AddState("Fall", [body, b](Pose& p) {
        const float t = p.time();
        const float down = std::clamp(t / 0.5f, 0.0f, 1.0f) - std::clamp((t - 2.4f) / 1.2f, 0.0f, 1.0f) * 0.55f;
        p.SetPosition(b.body, body + Vec3(0, -0.25f * down, -0.3f * down));
        p.SetRotation(b.body, RotX(-75 * down));
        p.SetRotation(b.armL, RotZ(-70 * down) * RotX(-40 * down));
        p.SetRotation(b.armR, RotZ(70 * down) * RotX(-40 * down));
        p.SetRotation(b.hat, RotX(-30 * down) * RotZ(10 * Wave(t, 0.7f) * std::clamp(t - 2.4f, 0.0f, 1.0f)));
    });
    // At the end point: spins with both arms raised.
    c->AddState("WaterDance", [body, b](Pose& p) {
        const float t = p.time();
        const float beat = Wave(t, 1.5f);
        p.SetPosition(b.body, body + Vec3(0, 0.12f + 0.1f * std::fabs(beat), 0));
        p.SetRotation(b.body, RotY(std::fmod(t * 240.0f, 360.0f)));
        p.SetRotation(b.armL, RotZ(-150 + 12 * beat));
        p.SetRotation(b.armR, RotZ(150 - 12 * beat));
        p.SetRotation(b.hat, RotZ(8 * beat));
    });

    const std::string any = AnimatorController::ANY_STATE;
    c->AddTransition(any, "Fall", {Condition::If(P::ANIMATOR_LOST_KEY)}, 0.12f);
    c->AddTransition(any, "WaterDance", {Condition::If(P::ANIMATOR_WATER_DANCE_KEY), Condition::IfNot(P::ANIMATOR_LOST_KEY)},
                     0.3f);
    c->AddTransition(any, "Cast",
                     {Condition::If(P::ANIMATOR_CAST_SPELL_KEY), Condition::IfNot(P::ANIMATOR_LOST_KEY),
                      Condition::IfNot(P::ANIMATOR_WATER_DANCE_KEY)},
                     0);  // at once: the release has already dropped the swing
    c->AddTransition("Idle", "Run", {Condition::If(P::ANIMATOR_GAME_STARTED_KEY)}, 0.25f);
    c->AddTransition("Run", "Float", {Condition::If(P::ANIMATOR_FLOATING_KEY)}, 0.15f);
    c->AddTransition("Float", "Run", {Condition::IfNot(P::ANIMATOR_FLOATING_KEY)}, 0.2f);
    c->AddTransition("Cast", "Float", {Condition::IfNot(P::ANIMATOR_CAST_SPELL_KEY), Condition::If(P::ANIMATOR_FLOATING_KEY)},
                     0.2f);
    c->AddTransition("Cast", "Run", {Condition::IfNot(P::ANIMATOR_CAST_SPELL_KEY)}, 0.25f);
    return c;
}

TemplateRef MakeCharacterTemplate(const GameClips& clips) {
    CharacterTuning tuning;
    tuning.chargeClip = clips.missleCharge;
    tuning.hoverClip = clips.hover;
    auto controller = MakeWizardAnimatorController();
    auto material = Material::Make("Wizard", {});
    material->rim = 0.35f;
    auto look = std::make_shared<const WizardMeshes>(
        WizardMeshes{BodyMesh(tuning), HatMesh(tuning), ArmMesh(tuning), WandMesh(tuning)});
    return MakeTemplate<CharacterTuning>(
        "Character", tuning,
        [controller, material, look](Scene& s, GameObject* parent, const CharacterTuning& t) -> GameObject& {
            GameObject& root = s.CreateObject("Character", parent);
            root.SetTag(PlayerController::PLAYER_TAG);
            // No gravity: during the run the chase sets the velocity every step and the
            // path's colliders lift it where the path climbs; after a loss only the
            // knock-back, rise and sink move it.
            RigidBody& body = root.AddComponent<RigidBody>();
            body.SetUseGravity(false);
            body.SetMass(1);
            body.SetConstraints(Freeze::Rotation);
            CapsuleCollider& capsule = root.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.85f);
            capsule.SetCenter({0, 0.0f, 0});
            Animator& animator = root.AddComponent<Animator>();
            animator.controller = controller;

            GameObject& bodyObject = s.CreateObject("Body", &root);
            bodyObject.SetLocalPosition({0, kHem, 0});
            bodyObject.AddComponent<MeshRenderer>(look->body, material).castsShadow = true;
            GameObject& hat = s.CreateObject("Hat", &bodyObject);
            hat.SetLocalPosition({0, 1.47f, 0});
            hat.AddComponent<MeshRenderer>(look->hat, material);
            GameObject& armL = s.CreateObject("ArmL", &bodyObject);
            armL.SetLocalPosition(kShoulderL);
            armL.AddComponent<MeshRenderer>(look->arm, material);
            GameObject& armR = s.CreateObject("ArmR", &bodyObject);
            armR.SetLocalPosition(kShoulderR);
            armR.AddComponent<MeshRenderer>(look->arm, material);

            // The controller turns "Wand" by the swing; its mesh carries the fixed tilt.
            GameObject& wand = s.CreateObject("Wand", &armR);
            wand.SetLocalPosition({0, -kArm, 0.02f});
            GameObject& wandMesh = s.CreateObject("WandMesh", &wand);
            wandMesh.SetLocalRotation(RotX(kWandTilt));
            wandMesh.AddComponent<MeshRenderer>(look->wand, material);
            GameObject& tip = s.CreateObject("CastEffect", &wandMesh);
            tip.SetLocalPosition({0, 0.74f, 0});
            ParticleSystem& castEffect = AddParticles(tip, "Cast Sparkle");

            ParticleSystem& hoverL = HoverEffect(s, root, "HoverLeft", -0.18f);
            ParticleSystem& hoverR = HoverEffect(s, root, "HoverRight", 0.18f);

            GameObject& sounds = s.CreateObject("Sounds", &root);
            AudioSource& charge = sounds.AddComponent<AudioSource>();
            charge.clip = t.chargeClip;
            charge.loop = true;
            GameObject& hum = s.CreateObject("HoverSound", &root);
            AudioSource& hover = hum.AddComponent<AudioSource>();
            hover.clip = t.hoverClip;
            hover.loop = true;

            Text& label = MakeWorldLabel(s, root, "WaterLabel", {0, 1.45f, 0}, {150, 84}, "", 64, Rgb(1, 1, 1),
                                         Rgb(0.12f, 0.45f, 0.95f, 0.9f));
            label.gameObject().parent()->AddComponent<GoneWhenWateringBegins>();

            PlayerController& pc = root.AddComponent<PlayerController>();
            pc.horizontalSpeed = t.horizontalSpeed;
            pc.lambdaMaxChangeSpeed = t.lambdaMaxChangeSpeed;
            pc.runToCastSpeed = t.runToCastSpeed;
            pc.wand = &wand;
            pc.castEffect = &castEffect;
            pc.waterText = &label;
            pc.hoverPSLeft = &hoverL;
            pc.hoverPSRight = &hoverR;
            pc.missleChargeAudioSource = &charge;
            pc.hoverAudioSource = &hover;
            return root;
        });
}

}  // namespace rw::content
