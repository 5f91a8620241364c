#include "content/enemy_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "content/run_templates.h"
#include "content/ui_kit.h"
#include "enemies/bat.h"
#include "enemies/dragon.h"
#include "enemies/enemy.h"
#include "enemies/enemy_canvas.h"
#include "enemies/orc.h"
#include "enemies/skeleton.h"
#include "platform/animator/animator.h"
#include "platform/camera.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw::content {

namespace {

using Condition = AnimatorController::Condition;

// ---- tuned values ----

// Heights are above the path's surface; lateral distances from its centre line.
struct Tuning {
    // Skeleton.
    float skeletonMass = 3;
    float skeletonLabelHeight = 2.45f;
    // Orc.
    float orcMass = 5;
    float orcLabelHeight = 2.6f;
    // Bat: flies at the height of the character's chest, sweeping out beyond the
    // path's edges so no lane is safe for long.
    float batHeight = 1.15f;
    float batOutsidePath = 0.6f;
    float batLabelHeight = 0.95f;
    float batMass = 1;
    // Dragon: the bottom of its sweep is in the character's way, the top clear of it.
    float dragonBottom = 1.25f;
    float dragonTop = 3.6f;
    float dragonDeadSide = 1.2f;  // beyond the path's edge
    float dragonDeadHeight = 2.6f;
    float dragonDeadAhead = 1.5f;
    float dragonLabelHeight = 1.3f;
    float dragonMass = 6;
    // The dragon's own level, which sizes it: it is the biggest of the four.
    int dragonTemplateLevel = 25;
};
const Tuning kTuning;

constexpr float kTau = 2 * std::numbers::pi_v<float>;

Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }
Quat Deg(float x, float y, float z) { return EulerDegrees(x, y, z); }

// Palette.
const Color kBone = Rgb(0.95f, 0.93f, 0.85f);
const Color kBoneShade = Rgb(0.80f, 0.77f, 0.68f);
const Color kSocket = Rgb(0.14f, 0.10f, 0.14f);
const Color kSteel = Rgb(0.74f, 0.76f, 0.80f);
const Color kHilt = Rgb(0.45f, 0.28f, 0.16f);
const Color kOrcSkin = Rgb(0.40f, 0.68f, 0.26f);
const Color kOrcDark = Rgb(0.27f, 0.48f, 0.17f);
const Color kLeather = Rgb(0.54f, 0.35f, 0.20f);
const Color kLeatherDark = Rgb(0.34f, 0.21f, 0.12f);
const Color kWood = Rgb(0.58f, 0.38f, 0.21f);
const Color kIron = Rgb(0.52f, 0.54f, 0.58f);
const Color kTusk = Rgb(0.98f, 0.95f, 0.84f);
const Color kBatFur = Rgb(0.52f, 0.30f, 0.74f);
const Color kBatBelly = Rgb(0.68f, 0.48f, 0.86f);
const Color kBatWing = Rgb(0.38f, 0.20f, 0.56f);
const Color kBatDark = Rgb(0.26f, 0.13f, 0.38f);
const Color kBatPink = Rgb(0.95f, 0.58f, 0.76f);
const Color kDragonRed = Rgb(0.86f, 0.20f, 0.12f);
const Color kDragonDark = Rgb(0.58f, 0.11f, 0.08f);
const Color kDragonOrange = Rgb(1.00f, 0.56f, 0.14f);
const Color kDragonBelly = Rgb(1.00f, 0.80f, 0.32f);
const Color kHorn = Rgb(0.96f, 0.90f, 0.74f);
const Color kStone = Rgb(0.56f, 0.54f, 0.52f);
const Color kStoneDark = Rgb(0.42f, 0.40f, 0.40f);
const Color kWhite = Rgb(1, 1, 1);
const Color kEyeRed = Rgb(1.0f, 0.30f, 0.22f);
const Color kEyeYellow = Rgb(1.0f, 0.88f, 0.22f);

// ---- models ----

MeshRef Sphere(float r) { return meshes::Sphere(r, 12, 8); }
MeshRef Capsule(float r, float h) { return meshes::Capsule(r, h, 10, 3); }
MeshRef Cylinder(float r, float h) { return meshes::Cylinder(r, h, 10); }
MeshRef Cone(float r, float h) { return meshes::Cone(r, h, 10); }

// A part and its mirror image across the body's middle (x to -x, turns mirrored).
void Pair(MeshBuilder& b, const Mesh& m, Vec3 p, Vec3 eulerDegrees, Vec3 scale, Color c) {
    b.Add(m, p, EulerDegrees(eulerDegrees), scale, c);
    b.Add(m, {-p.x, p.y, p.z}, EulerDegrees(eulerDegrees.x, -eulerDegrees.y, -eulerDegrees.z), scale, c);
}

// The limbs of the left side are built here; the right side mirrors them.
MeshRef Mirror(const Mesh& m, const std::string& name) {
    MeshBuilder b;
    b.Add(m, TRS(Vec3(0), kIdentity, Vec3(-1, 1, 1)));
    return b.Build(name);
}

std::shared_ptr<const AnimatorController> SkeletonController();
std::shared_ptr<const AnimatorController> OrcController();
std::shared_ptr<const AnimatorController> BatController();
std::shared_ptr<const AnimatorController> DragonController();

// Every mesh, material and animator controller of the enemies, made once per run and
// shared by every copy.
struct EnemyModels {
    MaterialRef body = Material::Make("Enemy", kWhite);
    MaterialRef glow = Material::Make("Enemy Eyes", kWhite);

    // Skeleton.
    MeshRef skTorso, skHead, skEyes, skArmLeft, skArmRight, skLegLeft, skLegRight;
    // Orc.
    MeshRef orcTorso, orcHead, orcEyes, orcArmLeft, orcArmRight, orcLegLeft, orcLegRight;
    // Bat.
    MeshRef batBody, batEyes, batWingLeft, batWingRight;
    // Dragon.
    MeshRef drBody, drHead, drJaw, drEyes, drWingLeft, drWingRight, drTail, drFoundation;

    std::shared_ptr<const AnimatorController> skeleton, orc, bat, dragon;

    EnemyModels() {
        glow->emission = 0.85f;
        body->specular = 0.2f;
        BuildSkeleton();
        BuildOrc();
        BuildBat();
        BuildDragon();
        skeleton = SkeletonController();
        orc = OrcController();
        bat = BatController();
        dragon = DragonController();
    }

    void BuildSkeleton() {
        MeshBuilder b;
        // Torso, from the hips (its pivot) up.
        b.Add(*Sphere(0.2f), {0, 0, 0}, kIdentity, {1, 0.45f, 0.65f}, kBoneShade);  // pelvis
        b.Add(*Cylinder(0.045f, 0.62f), {0, 0.3f, -0.03f}, kIdentity, Vec3(1), kBoneShade);  // spine
        const float ribs[][2] = {{0.26f, 0.17f}, {0.38f, 0.2f}, {0.5f, 0.19f}};
        for (auto [y, r] : ribs)
            b.Add(*meshes::Torus(r, 0.042f, 14, 6), {0, y, 0.01f}, kIdentity, {1, 1, 0.72f}, kBone);
        b.Add(*meshes::Box({0.05f, 0.3f, 0.03f}), {0, 0.39f, 0.14f}, kIdentity, Vec3(1), kBone);  // breastbone
        b.Add(*Capsule(0.045f, 0.62f), {0, 0.62f, 0}, Deg(0, 0, 90), Vec3(1), kBone);            // collarbones
        b.Add(*Cylinder(0.04f, 0.14f), {0, 0.69f, 0}, kIdentity, Vec3(1), kBoneShade);             // neck
        skTorso = b.Build("skeleton torso");

        b.Add(*Sphere(0.23f), {0, 0.17f, 0}, kIdentity, {1, 1.05f, 1.08f}, kBone);  // skull
        Pair(b, *Sphere(0.064f), {0.085f, 0.19f, 0.185f}, Vec3(0), Vec3(1), kSocket);
        b.Add(*meshes::Box({0.035f, 0.05f, 0.03f}), {0, 0.11f, 0.225f}, kIdentity, Vec3(1), kSocket);  // nose
        b.Add(*meshes::Box({0.17f, 0.06f, 0.13f}), {0, 0.0f, 0.08f}, kIdentity, Vec3(1), kBoneShade);   // jaw
        b.Add(*meshes::Box({0.15f, 0.03f, 0.02f}), {0, 0.045f, 0.19f}, kIdentity, Vec3(1), kWhite);     // teeth
        skHead = b.Build("skeleton head");
        Pair(b, *Sphere(0.042f), {0.085f, 0.19f, 0.215f}, Vec3(0), Vec3(1), kEyeRed);
        skEyes = b.Build("skeleton eyes");

        // Left arm from the shoulder down.
        b.Add(*Capsule(0.052f, 0.42f), {0, -0.19f, 0}, kIdentity, Vec3(1), kBone);
        b.Add(*Sphere(0.062f), {0, -0.39f, 0}, kIdentity, Vec3(1), kBoneShade);
        b.Add(*Capsule(0.046f, 0.38f), {0, -0.57f, 0.01f}, kIdentity, Vec3(1), kBone);
        b.Add(*Sphere(0.068f), {0, -0.77f, 0.02f}, kIdentity, {1, 0.8f, 1.2f}, kBoneShade);
        MeshRef arm = b.Build("skeleton arm");
        skArmLeft = arm;
        // The right arm holds a sword raised forwards.
        b.Add(*Mirror(*arm, "arm"));
        {
            const Vec3 hand{0, -0.77f, 0.02f};
            const float tilt = 38;  // degrees from straight up towards the front
            const Vec3 along{0, std::cos(glm::radians(tilt)), std::sin(glm::radians(tilt))};
            const Quat up = Deg(tilt, 0, 0);
            b.Add(*Cylinder(0.03f, 0.2f), hand, up, Vec3(1), kHilt);
            b.Add(*meshes::Box({0.26f, 0.045f, 0.05f}), hand + along * 0.1f, up, Vec3(1), kHilt);
            b.Add(*meshes::Box({0.09f, 0.78f, 0.02f}), hand + along * 0.5f, up, Vec3(1), kSteel);
            b.Add(*Cone(0.045f, 0.14f), hand + along * 0.96f, up, {1, 1, 0.25f}, kSteel);
        }
        skArmRight = b.Build("skeleton sword arm");

        // Left leg from the hip down to the ground.
        b.Add(*Capsule(0.06f, 0.46f), {0, -0.22f, 0}, kIdentity, Vec3(1), kBone);
        b.Add(*Sphere(0.072f), {0, -0.44f, 0.01f}, kIdentity, Vec3(1), kBoneShade);
        b.Add(*Capsule(0.054f, 0.42f), {0, -0.64f, 0}, kIdentity, Vec3(1), kBone);
        b.Add(*meshes::Box({0.11f, 0.05f, 0.22f}), {0, -0.82f, 0.05f}, kIdentity, Vec3(1), kBoneShade);
        skLegLeft = b.Build("skeleton leg");
        skLegRight = Mirror(*skLegLeft, "skeleton leg");
    }

    void BuildOrc() {
        MeshBuilder b;
        // Torso, from the hips up.
        b.Add(*meshes::Box({0.62f, 0.32f, 0.5f}), {0, 0.02f, 0}, kIdentity, Vec3(1), kLeather);  // loincloth
        b.Add(*Sphere(0.45f), {0, 0.42f, 0.03f}, kIdentity, {1.12f, 1.0f, 0.86f}, kOrcSkin);      // belly
        b.Add(*Sphere(0.42f), {0, 0.74f, 0}, kIdentity, {1.3f, 0.82f, 0.82f}, kOrcSkin);          // chest
        b.Add(*meshes::Torus(0.47f, 0.07f, 16, 6), {0, 0.17f, 0}, kIdentity, {1, 1, 0.84f}, kLeatherDark);  // belt
        b.Add(*meshes::Box({0.17f, 0.13f, 0.05f}), {0, 0.17f, 0.4f}, kIdentity, Vec3(1), kIron);  // buckle
        b.Add(*meshes::Box({0.13f, 0.86f, 0.05f}), {0, 0.52f, 0.35f}, Deg(-8, 0, 36), Vec3(1), kLeatherDark);  // strap
        Pair(b, *Sphere(0.21f), {0.5f, 0.88f, 0}, Vec3(0), {1.2f, 0.78f, 1.05f}, kIron);          // shoulder pads
        Pair(b, *Cone(0.055f, 0.17f), {0.56f, 1.04f, 0}, {0, 0, -18}, Vec3(1), kTusk);
        orcTorso = b.Build("orc torso");

        b.Add(*Sphere(0.31f), {0, 0.2f, 0}, kIdentity, {1.05f, 0.95f, 1.0f}, kOrcSkin);
        b.Add(*meshes::Box({0.44f, 0.17f, 0.32f}), {0, 0.04f, 0.09f}, kIdentity, Vec3(1), kOrcDark);  // jaw
        b.Add(*meshes::Box({0.42f, 0.07f, 0.12f}), {0, 0.31f, 0.22f}, Deg(12, 0, 0), Vec3(1), kOrcDark);  // brow
        b.Add(*Sphere(0.065f), {0, 0.2f, 0.3f}, kIdentity, Vec3(1), kOrcDark);                          // nose
        Pair(b, *Cone(0.048f, 0.17f), {0.13f, 0.17f, 0.25f}, {-10, 0, 0}, Vec3(1), kTusk);
        Pair(b, *Cone(0.075f, 0.28f), {0.33f, 0.25f, 0}, {0, 0, -78}, {1, 1, 0.5f}, kOrcSkin);         // ears
        b.Add(*Cone(0.09f, 0.24f), {0, 0.52f, -0.06f}, Deg(-20, 0, 0), Vec3(1), kLeatherDark);          // topknot
        orcHead = b.Build("orc head");
        Pair(b, *Sphere(0.036f), {0.1f, 0.255f, 0.27f}, Vec3(0), Vec3(1), kEyeYellow);
        orcEyes = b.Build("orc eyes");

        b.Add(*Capsule(0.145f, 0.56f), {0, -0.22f, 0}, kIdentity, Vec3(1), kOrcSkin);
        b.Add(*Capsule(0.13f, 0.5f), {0, -0.55f, 0.03f}, kIdentity, Vec3(1), kOrcSkin);
        b.Add(*Cylinder(0.15f, 0.18f), {0, -0.56f, 0.03f}, kIdentity, Vec3(1), kLeather);  // bracer
        b.Add(*Sphere(0.16f), {0, -0.82f, 0.05f}, kIdentity, Vec3(1), kOrcDark);            // fist
        MeshRef arm = b.Build("orc arm");
        orcArmLeft = arm;
        // The right fist holds the club, pointing forwards and up.
        b.Add(*Mirror(*arm, "arm"));
        const Vec3 hand{0, -0.82f, 0.05f};
        const float tilt = 56;  // degrees from straight up towards the front
        const Vec3 along{0, std::cos(glm::radians(tilt)), std::sin(glm::radians(tilt))};
        const Vec3 across{0, -along.z, along.y};
        const Quat up = Deg(tilt, 0, 0);
        b.Add(*Cylinder(0.055f, 0.85f), hand + along * 0.22f, up, Vec3(1), kWood);
        const Vec3 head = hand + along * 0.8f;
        b.Add(*Capsule(0.18f, 0.62f), head, up, Vec3(1), kWood);
        for (float s : {-1.0f, 1.0f}) {
            b.Add(*Cone(0.045f, 0.14f), head + Vec3(0.19f * s, 0, 0), Deg(tilt, 0, -90 * s), Vec3(1), kIron);
            b.Add(*Cone(0.045f, 0.14f), head + across * (0.19f * s) + along * 0.12f,
                  Deg(s > 0 ? tilt + 90 : tilt - 90, 0, 0), Vec3(1), kIron);
        }
        b.Add(*Cone(0.05f, 0.16f), head + along * 0.36f, up, Vec3(1), kIron);
        orcArmRight = b.Build("orc club arm");

        b.Add(*Cylinder(0.16f, 0.48f), {0, -0.2f, 0}, kIdentity, Vec3(1), kOrcSkin);
        b.Add(*Cylinder(0.135f, 0.3f), {0, -0.46f, 0}, kIdentity, Vec3(1), kOrcDark);
        b.Add(*meshes::Box({0.29f, 0.22f, 0.4f}), {0, -0.61f, 0.06f}, kIdentity, Vec3(1), kLeatherDark);  // boot
        orcLegLeft = b.Build("orc leg");
        orcLegRight = Mirror(*orcLegLeft, "orc leg");
    }

    void BuildBat() {
        MeshBuilder b;
        b.Add(*Sphere(0.3f), {0, 0, 0}, kIdentity, {1, 1.15f, 0.95f}, kBatFur);
        b.Add(*Sphere(0.24f), {0, -0.03f, 0.09f}, kIdentity, {1, 1.1f, 0.8f}, kBatBelly);
        b.Add(*Sphere(0.23f), {0, 0.31f, 0.08f}, kIdentity, Vec3(1), kBatFur);  // head
        Pair(b, *Cone(0.085f, 0.28f), {0.11f, 0.55f, 0.05f}, {0, 0, -18}, {1, 1, 0.6f}, kBatFur);  // ears
        Pair(b, *Cone(0.055f, 0.19f), {0.113f, 0.53f, 0.075f}, {0, 0, -18}, {1, 1, 0.4f}, kBatPink);
        b.Add(*Sphere(0.085f), {0, 0.26f, 0.28f}, kIdentity, {1.2f, 0.8f, 0.9f}, kBatPink);  // snout
        Pair(b, *Cone(0.022f, 0.08f), {0.045f, 0.19f, 0.29f}, {180, 0, 0}, Vec3(1), kWhite);  // fangs
        Pair(b, *Sphere(0.06f), {0.09f, -0.34f, 0.02f}, Vec3(0), {1, 0.7f, 1.4f}, kBatDark);  // feet
        batBody = b.Build("bat body");
        Pair(b, *Sphere(0.047f), {0.085f, 0.35f, 0.27f}, Vec3(0), Vec3(1), kEyeYellow);
        batEyes = b.Build("bat eyes");

        // Left wing from the shoulder outwards: a bony arm and two lobes of membrane.
        b.Add(*Capsule(0.035f, 0.78f), {-0.36f, 0.06f, 0}, Deg(0, 0, 90), Vec3(1), kBatDark);
        b.Add(*Sphere(0.46f), {-0.45f, 0, -0.07f}, kIdentity, {1, 0.06f, 0.62f}, kBatWing);
        b.Add(*Sphere(0.34f), {-0.86f, -0.01f, -0.12f}, kIdentity, {1, 0.06f, 0.72f}, kBatWing);
        b.Add(*Cone(0.03f, 0.2f), {-1.2f, 0.06f, 0.02f}, Deg(0, 0, 90), Vec3(1), kBatDark);  // claw
        batWingLeft = b.Build("bat wing");
        batWingRight = Mirror(*batWingLeft, "bat wing");
    }

    void BuildDragon() {
        MeshBuilder b;
        b.Add(*Capsule(0.42f, 1.6f), {0, 0, 0}, Deg(90, 0, 0), {1, 0.92f, 1}, kDragonRed);  // torso along z
        b.Add(*Capsule(0.34f, 1.3f), {0, -0.13f, 0.05f}, Deg(90, 0, 0), {1, 0.9f, 1}, kDragonBelly);
        b.Add(*Capsule(0.21f, 0.85f), {0, 0.3f, 0.72f}, Deg(50, 0, 0), Vec3(1), kDragonRed);  // neck
        for (float z : {0.55f, 0.2f, -0.15f, -0.5f})
            b.Add(*Cone(0.075f, 0.22f), {0, 0.42f, z}, Deg(-20, 0, 0), {0.5f, 1, 1}, kDragonOrange);  // back spikes
        Pair(b, *Capsule(0.1f, 0.46f), {0.26f, -0.38f, 0.45f}, {15, 0, 0}, Vec3(1), kDragonRed);   // front legs
        Pair(b, *Capsule(0.13f, 0.5f), {0.29f, -0.36f, -0.42f}, {-10, 0, 0}, Vec3(1), kDragonRed);  // hind legs
        Pair(b, *Cone(0.05f, 0.12f), {0.26f, -0.6f, 0.55f}, {90, 0, 0}, Vec3(1), kHorn);          // claws
        Pair(b, *Cone(0.06f, 0.13f), {0.29f, -0.6f, -0.32f}, {90, 0, 0}, Vec3(1), kHorn);
        drBody = b.Build("dragon body");

        b.Add(*Sphere(0.27f), {0, 0, 0}, kIdentity, {0.95f, 0.85f, 1.1f}, kDragonRed);
        b.Add(*meshes::Box({0.3f, 0.17f, 0.4f}), {0, -0.03f, 0.31f}, kIdentity, Vec3(1), kDragonRed);  // snout
        Pair(b, *Sphere(0.032f), {0.07f, 0.05f, 0.51f}, Vec3(0), Vec3(1), kDragonDark);                 // nostrils
        Pair(b, *Cone(0.065f, 0.34f), {0.13f, 0.2f, -0.1f}, {-55, 0, -12}, Vec3(1), kHorn);             // horns
        Pair(b, *meshes::Box({0.09f, 0.05f, 0.16f}), {0.12f, 0.14f, 0.14f}, {0, 0, -15}, Vec3(1), kDragonDark);  // brows
        drHead = b.Build("dragon head");
        b.Add(*meshes::Box({0.27f, 0.08f, 0.4f}), {0, 0, 0.19f}, kIdentity, Vec3(1), kDragonOrange);
        Pair(b, *Cone(0.025f, 0.07f), {0.09f, 0.06f, 0.34f}, Vec3(0), Vec3(1), kWhite);  // teeth
        drJaw = b.Build("dragon jaw");
        Pair(b, *Sphere(0.047f), {0.135f, 0.08f, 0.17f}, Vec3(0), Vec3(1), kEyeYellow);
        drEyes = b.Build("dragon eyes");

        b.Add(*Capsule(0.055f, 1.5f), {-0.72f, 0.1f, 0}, Deg(0, 0, 90), Vec3(1), kDragonDark);
        b.Add(*Sphere(0.8f), {-0.8f, 0, -0.32f}, kIdentity, {1, 0.05f, 0.6f}, kDragonOrange);
        b.Add(*Sphere(0.45f), {-1.32f, -0.02f, -0.38f}, kIdentity, {1, 0.05f, 0.75f}, kDragonOrange);
        b.Add(*Cone(0.05f, 0.24f), {-1.55f, 0.1f, 0}, Deg(0, 0, 90), Vec3(1), kDragonDark);  // wing claw
        drWingLeft = b.Build("dragon wing");
        drWingRight = Mirror(*drWingLeft, "dragon wing");

        b.Add(*Cone(0.28f, 1.35f), {0, 0, -0.6f}, Deg(-90, 0, 0), {1, 1, 0.85f}, kDragonRed);
        b.Add(*Cone(0.18f, 0.32f), {0, 0, -1.36f}, Deg(-90, 0, 0), {1, 1, 0.3f}, kDragonOrange);  // spade
        drTail = b.Build("dragon tail");

        // The foundation the dragon guards: a ring of stones around a rune circle, open
        // in the middle so that the dragon's shadow shows through it.
        b.Add(*meshes::Torus(0.9f, 0.1f, 20, 6), {0, 0.03f, 0}, kIdentity, {1, 0.6f, 1}, kStone);
        for (int i = 0; i < 6; ++i) {
            const float a = kTau * (static_cast<float>(i) + 0.5f) / 6;
            b.Add(*meshes::Box({0.22f, 0.14f, 0.16f}), {0.9f * std::cos(a), 0.06f, 0.9f * std::sin(a)},
                  Deg(0, -glm::degrees(a), 0), Vec3(1), kStoneDark);
        }
        b.Add(*meshes::Torus(0.6f, 0.04f, 20, 5), {0, 0.02f, 0}, kIdentity, {1, 0.5f, 1}, kDragonOrange);
        drFoundation = b.Build("dragon foundation");
    }
};

EnemyModels& Models(Scene& s) { return s.runtime().Service<EnemyModels>(); }

}  // namespace

void InstallEnemyModels(Runtime& runtime) { runtime.AddService(std::make_shared<EnemyModels>()); }

namespace {

// ---- animation ----

// Each copy has its own phase (a float parameter set when it is built) so that a
// crowd of enemies does not move in lockstep.
constexpr const char* PHASE_KEY = "Phase";

// Seconds into the motion, this copy's phase included (one parameter look-up per pose).
float Clock(const Pose& p) { return p.time() + p.animator().GetFloat(PHASE_KEY); }
float Wave(float t, float hertz, float offset = 0) { return std::sin(kTau * (hertz * t + offset)); }

// Turns a bone from its rest rotation by angles in degrees (about z, then x, then y).
void Turn(Pose& p, const char* bone, float x, float y, float z) { p.TurnFromRest(bone, EulerDegrees(x, y, z)); }
void Shift(Pose& p, const char* bone, Vec3 by) { p.ShiftFromRest(bone, by); }
// 0 to 1 over `seconds` after the state was entered.
float Ramp(const Pose& p, float seconds) { return std::min(p.time() / seconds, 1.0f); }

std::shared_ptr<AnimatorController> Controller(const char* base, PoseFunction idle, PoseFunction attack,
                                               PoseFunction dead) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool(EnemyBody::ANIMATOR_DEAD_KEY);
    c->AddBool(EnemyBody::ANIMATOR_ATTACK_KEY);
    c->AddFloat(PHASE_KEY);
    c->AddState(base, std::move(idle));
    c->AddState("Attack", std::move(attack));
    c->AddState("Dead", std::move(dead));
    c->AddTransition(AnimatorController::ANY_STATE, "Dead", {Condition::If(EnemyBody::ANIMATOR_DEAD_KEY)}, 0.25f);
    c->AddTransition(base, "Attack",
                     {Condition::If(EnemyBody::ANIMATOR_ATTACK_KEY), Condition::IfNot(EnemyBody::ANIMATOR_DEAD_KEY)},
                     0.06f);
    // The attack plays out for a moment after its 0.1 s flag is gone.
    c->AddTransition("Attack", base, {Condition::IfNot(EnemyBody::ANIMATOR_ATTACK_KEY)}, 0.25f, 0.45f);
    return c;
}

std::shared_ptr<const AnimatorController> SkeletonController() {
    return Controller(
        "Idle",
        [](Pose& p) {  // a rattling sway on the spot
            const float t = Clock(p), sway = Wave(t, 0.8f);
            Turn(p, "Torso", 3 * Wave(t, 0.4f), 0, 4 * sway);
            Turn(p, "Head", 0, 14 * Wave(t, 0.33f), 5 * Wave(t, 0.8f, 0.2f));
            Turn(p, "ArmLeft", 12 * sway, 0, -4);
            Turn(p, "ArmRight", -28 - 8 * sway, 0, 4);
            Shift(p, "Model", {0, 0.025f * std::fabs(sway), 0});
        },
        [](Pose& p) {  // a slash of the sword from overhead
            Turn(p, "ArmRight", -165 + 115 * Ramp(p, 0.22f), 0, 6);
            Turn(p, "Torso", 14 * Ramp(p, 0.22f), -10, 0);
            Turn(p, "Head", 10, 0, 0);
        },
        [](Pose& p) {  // falls apart backwards
            Turn(p, "Model", -82, 0, 0);
            Shift(p, "Model", {0, 0.14f, 0});
            Turn(p, "ArmLeft", -20, 0, -55);
            Turn(p, "ArmRight", -20, 0, 55);
            Turn(p, "Head", 25, 20, 0);
            Turn(p, "LegLeft", 0, 0, -12);
            Turn(p, "LegRight", 0, 0, 12);
        });
}

// How fast the orc walks, from its body's velocity: it stands when it stops.
float Stride(const Pose& p) {
    const RigidBody* rb = p.animator().gameObject().GetComponent<RigidBody>();
    if (!rb || rb->isKinematic()) return 0;
    Vec3 v = rb->velocity();
    v.y = 0;
    return std::min(glm::length(v) / 2.5f, 1.0f);
}

std::shared_ptr<const AnimatorController> OrcController() {
    return Controller(
        "Walk",
        [](Pose& p) {
            const float t = Clock(p), a = Stride(p), s = Wave(t, 1.6f);
            Turn(p, "LegLeft", 30 * a * s, 0, 0);
            Turn(p, "LegRight", -30 * a * s, 0, 0);
            Turn(p, "ArmLeft", -24 * a * s, 0, -6);
            Turn(p, "ArmRight", -30 + 14 * a * s, 0, 6);
            Turn(p, "Torso", 6 * a, 7 * a * s, 3 * Wave(t, 0.5f));
            Turn(p, "Head", 0, 10 * Wave(t, 0.3f), 0);
            Shift(p, "Model", {0, 0.06f * a * std::fabs(s), 0});
        },
        [](Pose& p) {  // the club comes down from overhead
            Turn(p, "ArmRight", -175 + 125 * Ramp(p, 0.2f), 0, 8);
            Turn(p, "ArmLeft", -40, 0, -20);
            Turn(p, "Torso", 16 * Ramp(p, 0.2f), 0, 0);
            Turn(p, "Head", 12, 0, 0);
        },
        [](Pose& p) {
            Turn(p, "Model", -84, 0, 0);
            Shift(p, "Model", {0, 0.2f, 0});
            Turn(p, "ArmLeft", -30, 0, -60);
            Turn(p, "ArmRight", -30, 0, 60);
            Turn(p, "Head", 20, -25, 0);
            Turn(p, "LegLeft", -15, 0, -8);
            Turn(p, "LegRight", 10, 0, 8);
        });
}

std::shared_ptr<const AnimatorController> BatController() {
    return Controller(
        "Fly",
        [](Pose& p) {  // quick wing beats; the body bobs against them
            const float t = Clock(p), s = Wave(t, 2.6f);
            Turn(p, "WingLeft", 0, 0, 40 * s);
            Turn(p, "WingRight", 0, 0, -40 * s);
            Turn(p, "Model", 8, 0, 4 * Wave(t, 0.5f));
            Shift(p, "Model", {0, -0.07f * s, 0});
        },
        [](Pose& p) {  // a lunge with wings thrown up
            Turn(p, "WingLeft", 0, 20, -50);
            Turn(p, "WingRight", 0, -20, 50);
            Turn(p, "Model", 28, 0, 0);
            Shift(p, "Model", {0, -0.1f, 0.38f * Ramp(p, 0.12f)});
        },
        [](Pose& p) {  // wings limp, head down
            Turn(p, "WingLeft", 0, 35, 78);
            Turn(p, "WingRight", 0, -35, -78);
            Turn(p, "Model", 55, 0, 20);
            Shift(p, "Model", {0, -0.15f, 0});
        });
}

std::shared_ptr<const AnimatorController> DragonController() {
    return Controller(
        "Fly",
        [](Pose& p) {  // slow heavy beats, the tail swinging
            const float t = Clock(p), s = Wave(t, 1.5f), nod = Wave(t, 0.7f);
            Turn(p, "WingLeft", 0, 0, 32 * s);
            Turn(p, "WingRight", 0, 0, -32 * s);
            Turn(p, "Tail", 6 * Wave(t, 0.8f, 0.25f), 16 * Wave(t, 0.8f), 0);
            Turn(p, "Head", 6 * nod, 8 * Wave(t, 0.35f), 0);
            Turn(p, "Jaw", 6 + 4 * nod, 0, 0);
            Shift(p, "Model", {0, -0.06f * s, 0});
        },
        [](Pose& p) {  // snaps forward with its jaws wide
            Shift(p, "Head", {0, -0.05f, 0.32f * Ramp(p, 0.1f)});
            Turn(p, "Head", 12, 0, 0);
            Turn(p, "Jaw", 38, 0, 0);
            Turn(p, "WingLeft", 0, 0, -35);
            Turn(p, "WingRight", 0, 0, 35);
        },
        [](Pose& p) {
            Turn(p, "WingLeft", 0, 25, 70);
            Turn(p, "WingRight", 0, -25, -70);
            Turn(p, "Head", 48, 0, 0);
            Turn(p, "Jaw", 22, 0, 0);
            Turn(p, "Tail", 28, 0, 0);
            Turn(p, "Model", 0, 0, 22);
        });
}

// Poses the model only while the player could see it, and far away only every other
// frame: behind the main camera or lost in the fog, its animator keeps its flags and
// state but is not evaluated (a level's far enemies cost nothing to draw and little
// to run).
class PoseWhenSeen : public Component {
public:
    Ref<Animator> animator;
    float margin = 4;  // units: a big body reaches this far beyond its centre
    // Beyond this a body is a few pixels on a phone and deep in the fog: its sway
    // would not show.
    float farthest = 80;
    // Beyond this it is small enough to be posed every other frame, and beyond the
    // second, where it is a few dozen pixels deep in the fog, every third.
    float everyFrameWithin = 30;
    float everyOtherFrameWithin = 50;

    void OnFirstRun() override {
        if (Camera* cam = Camera::Main(scene())) camera = &cam->gameObject();
        const SceneLighting& lighting = scene().System<SceneLighting>();
        range = lighting.fog ? lighting.fogEnd : farthest;
        if (Camera* cam = Camera::Main(scene())) range = std::min(range, cam->farClip);
        range = std::min(range, farthest) + margin;
    }
    void Tick() override {
        Animator* a = animator.get();
        if (!a) return;
        // A look every few frames is soon enough for something this far away.
        if (--untilLook > 0) return;
        untilLook = kLookEvery;
        bool seen = true;
        if (GameObject* cam = camera.get()) {
            const Vec3 d = gameObject().position() - cam->position();
            const float distance2 = glm::dot(d, d);
            seen = distance2 < range * range && glm::dot(d, cam->forward()) > -margin;
            a->poseEvery = distance2 < everyFrameWithin * everyFrameWithin             ? 1
                           : distance2 < everyOtherFrameWithin * everyOtherFrameWithin ? 2
                                                                                       : 3;
        }
        if (seen == a->enabled()) return;
        a->SetEnabled(seen);
        // Back in view it shows the state it is in, not a fade that began unseen: one
        // step takes the transitions its flags call for, the next ends their fades.
        if (seen) {
            a->Evaluate(kCatchUp);
            a->Evaluate(kCatchUp);
        }
    }

private:
    static constexpr int kLookEvery = 6;
    static constexpr float kCatchUp = 0.5f;  // seconds: longer than any fade
    Ref<GameObject> camera;
    float range = 1000;
    int untilLook = 0;
};

// The level label shrinks away once its enemy is defeated: the number was the
// challenge, and a plate left on a body that rests and rises past the camera would
// only hide the path.
class LabelLeavesOnDefeat : public Component {
public:
    Ref<EnemyBody> body;
    float seconds = 0.3f;

    void Tick() override {
        const EnemyBody* b = body.get();
        if (!b || !b->IsDead()) return;
        SetEnabled(false);
        GameObject& label = gameObject();
        scene().System<Tweens>().ScaleTo(label, Vec3(0), seconds).SetEase(Ease::InQuad).OnComplete([&label] {
            label.SetActive(false);
        });
    }
};

// Keeps a running orc's feet on the path where it climbs or falls: its steering
// leaves the height alone, so this adds the vertical part that brings the body to
// the height of its target (which rides its follower on the path). A stopped or
// defeated orc is left to its own sequence.
class KeepToPathHeight : public Component {
public:
    Ref<Orc> orc;
    float gain = 10;  // per second

    void PhysicsStep() override {
        Orc* o = orc.get();
        if (!o || o->IsDead() || !o->IsMoving() || !o->target) return;
        RigidBody* rb = gameObject().GetComponent<RigidBody>();
        if (!rb || rb->isKinematic()) return;
        Vec3 v = rb->velocity();
        v.y = (o->target->position().y - gameObject().position().y) * gain;
        rb->SetVelocity(v);
    }
};

// ---- building ----

GameObject& Part(Scene& s, GameObject& parent, const char* name, Vec3 local, const MeshRef& mesh,
                 const MaterialRef& material) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    if (mesh) o.AddComponent<MeshRenderer>(mesh, material);
    return o;
}

// A pair of wings, raised in a V and turned to show their membranes to whoever the
// body faces: seen flat from the character's camera they would be thin lines.
void Wings(Scene& s, GameObject& model, Vec3 rightShoulder, const MeshRef& left, const MeshRef& right,
           const MaterialRef& material, float pitch, float raise) {
    Part(s, model, "WingLeft", {-rightShoulder.x, rightShoulder.y, rightShoulder.z}, left, material)
        .SetLocalRotation(Deg(pitch, 0, -raise));
    Part(s, model, "WingRight", rightShoulder, right, material).SetLocalRotation(Deg(pitch, 0, raise));
}

// The main part of a model also casts the soft blob below it.
void CastsShadow(GameObject& part) {
    if (auto* r = part.GetComponent<MeshRenderer>()) r->castsShadow = true;
}

GameObject& Empty(Scene& s, GameObject& parent, const char* name, Vec3 local) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    return o;
}

// The level label: a bold number on a small plate, on a canvas that faces away from
// the camera, above the enemy's head.
Text& LevelLabel(Scene& s, GameObject& body, float height, Color accent) {
    GameObject& o = s.CreateObject("LevelLabel", &body);
    o.SetLocalPosition({0, height, 0});
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = {150, 86};
    canvas.worldUnitsPerUnit = 0.0085f;
    o.AddComponent<EnemyCanvas>();
    ui::MakeImage(s, o, "LevelPlate", {0.5f, 0.5f}, {0, 0}, {150, 86}, accent, 30);
    ui::MakeImage(s, o, "LevelPlateInner", {0.5f, 0.5f}, {0, 0}, {136, 72}, {0.13f, 0.10f, 0.20f, 0.92f}, 24);
    return ui::MakeText(s, o, "LevelText", {0.5f, 0.5f}, {0, 2}, {150, 86}, "", 62, ui::palette::kWhite, true);
}

void LeavesOnDefeat(EnemyBody& enemy) {
    enemy.levelText->gameObject().parent()->AddComponent<LabelLeavesOnDefeat>().body = &enemy;
}

// The harmful collider sits on a child of its own: the body's object carries "Enemy".
template <class C>
C& Hitbox(Scene& s, GameObject& body, Vec3 local) {
    GameObject& o = s.CreateObject("Hitbox", &body);
    o.SetTag(EnemyBody::ENEMY_COLLIDER_TAG);
    o.SetLocalPosition(local);
    return o.AddComponent<C>();
}

RigidBody& Body(GameObject& o, float mass, Freeze frozen) {
    o.SetTag(EnemyBody::ENEMY_TAG);
    o.SetLayer(ENEMY_LAYER);
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.SetMass(mass);
    rb.SetUseGravity(false);
    rb.SetConstraints(frozen);
    return rb;
}

Animator& Animate(GameObject& o, std::shared_ptr<const AnimatorController> controller, float phase) {
    Animator& a = o.AddComponent<Animator>();
    a.controller = std::move(controller);
    a.SetFloat(PHASE_KEY, phase);
    o.AddComponent<PoseWhenSeen>().animator = &a;
    return a;
}

// A phase from where the enemy stands, the same on every run.
float PhaseOf(const EnemyData& e) {
    const float h = std::sin(e.at * 91.7f + e.startLambda * 37.3f + static_cast<float>(e.level) * 3.1f) * 43758.5453f;
    return (h - std::floor(h)) * 4;
}

// The root: the record, and a path follower standing at `at` along the path.
GameObject& Root(Scene& s, GameObject& levelRoot, Spline& spline, const char* name, const EnemyData& e,
                 PathFollower*& follower) {
    GameObject& root = s.CreateObject(name, &levelRoot);
    Enemy& record = root.AddComponent<Enemy>();
    record.StartLambda = e.startLambda;
    record.Level = e.level;
    follower = &root.AddComponent<PathFollower>();
    follower->spline = &spline;
    follower->follow = false;
    follower->startDistance = e.at * spline.Length();
    return root;
}

void BuildSkeleton(Scene& s, GameObject& levelRoot, Spline& spline, const LevelData& level, const EnemyData& e) {
    EnemyModels& m = Models(s);
    PathFollower* follower = nullptr;
    GameObject& root = Root(s, levelRoot, spline, "Skeleton", e, follower);
    const float w = level.rig.laneHalfWidth;
    GameObject& left = Empty(s, root, "TargetLeft", {-w, 0, 0});
    GameObject& right = Empty(s, root, "TargetRight", {w, 0, 0});
    GameObject& target = Empty(s, root, "Target", {0, 0, 0});

    GameObject& body = Empty(s, root, "SkeletonBody", {w * (2 * e.startLambda - 1), 0, 0});
    body.SetLocalRotation(Deg(0, 180, 0));
    Body(body, kTuning.skeletonMass, Freeze::PositionY | Freeze::Rotation);
    Animate(body, m.skeleton, PhaseOf(e));
    GameObject& model = Empty(s, body, "Model", {0, 0, 0});
    GameObject& torso = Part(s, model, "Torso", {0, 0.86f, 0}, m.skTorso, m.body);
    CastsShadow(torso);
    GameObject& head = Part(s, torso, "Head", {0, 0.72f, 0}, m.skHead, m.body);
    Part(s, head, "Eyes", {0, 0, 0}, m.skEyes, m.glow);
    Part(s, torso, "ArmLeft", {-0.27f, 0.62f, 0}, m.skArmLeft, m.body);
    Part(s, torso, "ArmRight", {0.27f, 0.62f, 0}, m.skArmRight, m.body);
    Part(s, model, "LegLeft", {-0.12f, 0.85f, 0}, m.skLegLeft, m.body);
    Part(s, model, "LegRight", {0.12f, 0.85f, 0}, m.skLegRight, m.body);
    // From knee height up: the path's colliders below its feet are never touched.
    CapsuleCollider& hit = Hitbox<CapsuleCollider>(s, body, {0, 1.07f, 0});
    hit.radius = 0.42f;
    hit.height = 1.5f;

    Skeleton& k = body.AddComponent<Skeleton>();
    k.follower = follower;
    k.target = &target;
    k.targetRight = &right;
    k.targetLeft = &left;
    k.levelText = &LevelLabel(s, body, kTuning.skeletonLabelHeight, kBone);
    LeavesOnDefeat(k);
}

void BuildOrc(Scene& s, GameObject& levelRoot, Spline& spline, const LevelData& level, const EnemyData& e) {
    EnemyModels& m = Models(s);
    PathFollower* follower = nullptr;
    GameObject& root = Root(s, levelRoot, spline, "Orc", e, follower);
    const float at = e.at * spline.Length();
    follower->follow = true;
    follower->speed = e.speed;
    follower->endBehaviour = PathFollower::EndBehaviour::PingPong;
    follower->clipStart = at - e.stretch;
    follower->clipEnd = at + e.stretch;

    // The orc runs at the character, so its marks are laid out for that heading: the
    // right mark is on the character's right while the orc comes towards them.
    const float w = level.rig.laneHalfWidth;
    GameObject& left = Empty(s, root, "TargetLeft", {w, 0, 0});
    GameObject& right = Empty(s, root, "TargetRight", {-w, 0, 0});
    GameObject& target = Empty(s, root, "Target", {0, 0, 0});

    GameObject& body = Empty(s, root, "OrcBody", {w * (2 * e.startLambda - 1), 0, 0});
    body.SetLocalRotation(Deg(0, 180, 0));
    Body(body, kTuning.orcMass, Freeze::Rotation);
    Animate(body, m.orc, PhaseOf(e));
    GameObject& model = Empty(s, body, "Model", {0, 0, 0});
    GameObject& torso = Part(s, model, "Torso", {0, 0.72f, 0}, m.orcTorso, m.body);
    CastsShadow(torso);
    GameObject& head = Part(s, torso, "Head", {0, 1.02f, 0.06f}, m.orcHead, m.body);
    Part(s, head, "Eyes", {0, 0, 0}, m.orcEyes, m.glow);
    Part(s, torso, "ArmLeft", {-0.62f, 0.8f, 0}, m.orcArmLeft, m.body);
    Part(s, torso, "ArmRight", {0.62f, 0.8f, 0}, m.orcArmRight, m.body);
    Part(s, model, "LegLeft", {-0.22f, 0.74f, 0}, m.orcLegLeft, m.body);
    Part(s, model, "LegRight", {0.22f, 0.74f, 0}, m.orcLegRight, m.body);
    CapsuleCollider& hit = Hitbox<CapsuleCollider>(s, body, {0, 1.2f, 0});
    hit.radius = 0.58f;
    hit.height = 1.7f;

    Orc& k = body.AddComponent<Orc>();
    k.follower = follower;
    k.target = &target;
    k.targetRight = &right;
    k.targetLeft = &left;
    k.levelText = &LevelLabel(s, body, kTuning.orcLabelHeight, kOrcSkin);
    LeavesOnDefeat(k);
    body.AddComponent<KeepToPathHeight>().orc = &k;  // after the orc: its step comes second
}

void BuildBat(Scene& s, GameObject& levelRoot, Spline& spline, const LevelData& level, const EnemyData& e) {
    EnemyModels& m = Models(s);
    PathFollower* follower = nullptr;
    GameObject& root = Root(s, levelRoot, spline, "Bat", e, follower);
    const float w = level.pathWidth / 2 + kTuning.batOutsidePath;
    GameObject& left = Empty(s, root, "TargetLeft", {-w, 0, 0});
    GameObject& right = Empty(s, root, "TargetRight", {w, 0, 0});
    GameObject& target = Empty(s, root, "Target", {0, 0, 0});

    // Where the first frame's sweep will put it (a phase of 1 starts at the right mark).
    const float phase = e.startLambda;
    const float lambda = phase >= 1 ? 1 : EaseSweep(phase);
    GameObject& body = Empty(s, root, "BatBody", {w * (2 * lambda - 1), kTuning.batHeight, 0});
    body.SetLocalRotation(Deg(0, 180, 0));
    Body(body, kTuning.batMass, Freeze::PositionY | Freeze::Rotation);
    Animate(body, m.bat, PhaseOf(e));
    GameObject& model = Empty(s, body, "Model", {0, 0, 0});
    GameObject& torso = Part(s, model, "Torso", {0, 0, 0}, m.batBody, m.body);
    CastsShadow(torso);
    Part(s, torso, "Eyes", {0, 0, 0}, m.batEyes, m.glow);
    Wings(s, model, {0.24f, 0.08f, 0}, m.batWingLeft, m.batWingRight, m.body, 30, 12);
    Hitbox<SphereCollider>(s, body, {0, 0.05f, 0}).radius = 0.5f;

    Bat& k = body.AddComponent<Bat>();
    k.follower = follower;
    k.target = &target;
    k.targetRight = &right;
    k.targetLeft = &left;
    k.lambdaChangeSpeed = e.sweepSpeed;
    k.levelText = &LevelLabel(s, body, kTuning.batLabelHeight, kBatBelly);
    LeavesOnDefeat(k);
}

void BuildDragon(Scene& s, GameObject& levelRoot, Spline& spline, const LevelData& level, const EnemyData& e) {
    EnemyModels& m = Models(s);
    PathFollower* follower = nullptr;
    GameObject& root = Root(s, levelRoot, spline, "Dragon", e, follower);
    const float w = level.rig.laneHalfWidth;
    GameObject& borderLeft = Empty(s, root, "BorderLeft", {-w, 0, 0});
    GameObject& borderRight = Empty(s, root, "BorderRight", {w, 0, 0});
    // The fraction 1 is the left border here.
    const float across = w * (1 - 2 * e.startLambda);
    GameObject& foundation = Part(s, root, "DragonFoundation", {across, 0, 0}, m.drFoundation, m.body);
    GameObject& top = Empty(s, foundation, "TargetTop", {0, kTuning.dragonTop, 0});
    GameObject& bottom = Empty(s, foundation, "TargetBottom", {0, kTuning.dragonBottom, 0});
    GameObject& target = Empty(s, foundation, "Target", {0, kTuning.dragonBottom, 0});
    // Defeated, it glides off to the side of the path it guarded.
    const float side = e.startLambda >= 0.5f ? -1.0f : 1.0f;
    GameObject& dead = Empty(s, root, "TargetDead",
                             {side * (level.pathWidth / 2 + kTuning.dragonDeadSide), kTuning.dragonDeadHeight,
                              kTuning.dragonDeadAhead});

    const float phase = e.startLambda;
    const float sigma = phase >= 1 ? 1 : EaseSweep(phase);
    const float height = kTuning.dragonBottom + (kTuning.dragonTop - kTuning.dragonBottom) * sigma;
    GameObject& body = Empty(s, root, "DragonBody", {across, height, 0});
    body.SetLocalRotation(Deg(0, 180, 0));
    Body(body, kTuning.dragonMass, Freeze::Rotation);
    Animate(body, m.dragon, PhaseOf(e));
    GameObject& model = Empty(s, body, "Model", {0, 0, 0});
    GameObject& torso = Part(s, model, "Torso", {0, 0, 0}, m.drBody, m.body);
    CastsShadow(torso);
    GameObject& head = Part(s, torso, "Head", {0, 0.62f, 1.05f}, m.drHead, m.body);
    Part(s, head, "Jaw", {0, -0.12f, 0.1f}, m.drJaw, m.body);
    Part(s, head, "Eyes", {0, 0, 0}, m.drEyes, m.glow);
    Wings(s, model, {0.3f, 0.3f, 0.15f}, m.drWingLeft, m.drWingRight, m.body, 38, 22);
    Part(s, model, "Tail", {0, 0, -0.75f}, m.drTail, m.body);
    Hitbox<SphereCollider>(s, body, {0, 0.05f, 0.2f}).radius = 0.75f;

    Dragon& k = body.AddComponent<Dragon>();
    k.follower = follower;
    k.borderLeft = &borderLeft;
    k.borderRight = &borderRight;
    k.foundation = &foundation;
    k.target = &target;
    k.targetTop = &top;
    k.targetBottom = &bottom;
    k.targetDead = &dead;
    k.sigmaChangeSpeed = e.sweepSpeed;
    k.Level = kTuning.dragonTemplateLevel;
    k.levelText = &LevelLabel(s, body, kTuning.dragonLabelHeight, kDragonOrange);
    LeavesOnDefeat(k);
}

}  // namespace

void BuildEnemies(Scene& scene, GameObject& levelRoot, Spline& spline, const LevelData& level) {
    // Held back until all are made: each starts knowing its marks and its path.
    scene.Build([&] {
        for (const EnemyData& e : level.enemies) {
            switch (e.kind) {
                case EnemyKind::Skeleton: BuildSkeleton(scene, levelRoot, spline, level, e); break;
                case EnemyKind::Orc: BuildOrc(scene, levelRoot, spline, level, e); break;
                case EnemyKind::Bat: BuildBat(scene, levelRoot, spline, level, e); break;
                case EnemyKind::Dragon: BuildDragon(scene, levelRoot, spline, level, e); break;
            }
        }
    });
}

}  // namespace rw::content
