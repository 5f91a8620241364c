/*
 * Describes the four enemy kinds as data: body parts made of simple shapes, a hit volume, and
 * moves for idling, attacking and dying. Small helper functions and operators form a notation in
 * which a move reads like a formula, and one row function per kind fills an EnemyRow with it.
 * EnemyRows builds the table once and EnemyRowOf searches it by kind. Parts and moves are tied
 * together by bone name strings, so renaming a part means changing its moves, its children's
 * parent and any mesh that borrows its pieces.
 */
#include "content/enemy_rows.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace rw::content {

// ---- the row vocabulary ----

Shape Sphere(float radius) { return {Shape::Kind::Sphere, {radius, 0, 0}}; }
// The size vector is shared by the shapes, so its meaning depends on the kind: here x is the
// radius and y the height, and z is unused.
Shape Capsule(float radius, float height) { return {Shape::Kind::Capsule, {radius, height, 0}}; }
Shape Cylinder(float radius, float height) { return {Shape::Kind::Cylinder, {radius, height, 0}}; }
Shape Cone(float radius, float height) { return {Shape::Kind::Cone, {radius, height, 0}}; }
Shape Box(Vec3 size) { return {Shape::Kind::Box, size}; }
// Here x is the ring's radius and y the tube's. The two counts set how finely the ring and its
// tube are divided, which is why small or thin rings pass low numbers.
Shape Torus(float ring, float tube, int segments, int sides) {
    return {Shape::Kind::Torus, {ring, tube, 0}, segments, sides};
}

Signal Wave(float hertz, float offset) { return {Signal::Kind::Wave, hertz, offset}; }
Signal Ramp(float seconds) { return {Signal::Kind::Ramp, seconds, 0}; }

// Marks the signal to be taken by magnitude. A wave that swings both ways then pushes one way
// only, twice per cycle, as the bobbing of the walking and swaying bodies needs.
Factor Abs(Signal s) {
    Factor f(s);
    f.magnitude = true;
    return f;
}
// Carries only the stride flag and leaves the signal at its default. Multiplied into a term, it
// ties that term to how fast the body goes.
const Factor kStride = [] {
    Factor f;
    f.stride = true;
    return f;
}();

Term operator*(float amount, Factor f) { return {amount, f}; }
Term operator*(float amount, Signal s) { return {amount, Factor(s)}; }
// The new factor's signal and magnitude replace the old ones, while stride stays set once either
// side has it. Order therefore matters: 30 * kStride * step keeps both the stride flag and the
// wave, but with kStride last its default signal would displace the wave. A term holds one signal,
// so two waves cannot be multiplied.
Term operator*(Term t, Factor f) {
    t.factor.signal = f.signal;
    t.factor.magnitude = f.magnitude;
    t.factor.stride = t.factor.stride || f.stride;
    return t;
}
Term operator*(Term t, Signal s) { return t * Factor(s); }
// Sets the base rather than adding to it, so a term takes one constant only. Since * binds tighter
// than +, -30 + 14 * kStride * step is finished as a product before the base is put in.
Term operator+(float base, Term t) {
    t.base = base;
    return t;
}
// Subtraction is stored as a negated amount: -28 - 8 * sway becomes base -28 with amount -8.
Term operator-(float base, Term t) {
    t.base = base;
    t.amount = -t.amount;
    return t;
}

// Turn and Shift build the same Move and differ only in the flag, which is true for a shift. The
// three terms are the x, y and z axes, in degrees for a turn and in length units for a shift.
Move Turn(std::string bone, Term x, Term y, Term z) { return {std::move(bone), false, x, y, z}; }
Move Shift(std::string bone, Term x, Term y, Term z) { return {std::move(bone), true, x, y, z}; }

namespace {

// A full circle in radians, for std::cos and std::sin; the turns stored in pieces and moves are in
// degrees.
constexpr float kTau = 2 * std::numbers::pi_v<float>;

Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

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

const Vec3 kStraight(0);  // no turn
const Vec3 kAsIs(1);      // no scaling

Piece Put(Shape s, Vec3 at, Vec3 turn, Vec3 scale, Color c) { return {s, at, turn, scale, c, false}; }
// The final true asks for a matching piece on the other side, so one entry describes both eyes or
// both horns. Pairs are written with a positive x.
Piece Pair(Shape s, Vec3 at, Vec3 turn, Vec3 scale, Color c) { return {s, at, turn, scale, c, true}; }

// The length of a thing held tilted `tilt` degrees from straight up towards the front.
Vec3 Along(float tilt) { return {0, std::cos(glm::radians(tilt)), std::sin(glm::radians(tilt))}; }

// ---- skeleton ----

std::vector<Piece> SwordArm() {
    // The same point as the hand ball at the end of ArmLeft, whose pieces the sword arm borrows.
    // If one moves, the other must follow, or the sword leaves the hand.
    const Vec3 hand{0, -0.77f, 0.02f};
    const float tilt = 38;  // degrees from straight up towards the front
    // The pieces are placed by distance along this line and turned by the same tilt, so they stay
    // in one straight row. For 38 degrees it is about (0, 0.79, 0.62). The blade, 0.78 long and
    // centred at 0.5, runs from 0.11 to 0.89, where the 0.14 long tip centred at 0.96 takes over.
    const Vec3 along = Along(tilt);
    const Vec3 up{tilt, 0, 0};
    return {
        Put(Cylinder(0.03f, 0.2f), hand, up, kAsIs, kHilt),
        Put(Box({0.26f, 0.045f, 0.05f}), hand + along * 0.1f, up, kAsIs, kHilt),
        Put(Box({0.09f, 0.78f, 0.02f}), hand + along * 0.5f, up, kAsIs, kSteel),
        Put(Cone(0.045f, 0.14f), hand + along * 0.96f, up, {1, 1, 0.25f}, kSteel),
    };
}

// Freezing the height as well as the rotation keeps physics from lifting, dropping or toppling the
// body. The visible rocking and falling come from moves on the Model bone instead.
EnemyRow SkeletonRow() {
    EnemyRow r{.kind = EnemyKind::Skeleton, .name = "Skeleton", .mass = 3, .frozen = Freeze::PositionY | Freeze::Rotation,
               .labelHeight = 2.45f, .labelAccent = kBone};

    // Torso, from the hips (its pivot) up.
    std::vector<Piece> torso = {
        Put(Sphere(0.2f), {0, 0, 0}, kStraight, {1, 0.45f, 0.65f}, kBoneShade),  // pelvis
        Put(Cylinder(0.045f, 0.62f), {0, 0.3f, -0.03f}, kStraight, kAsIs, kBoneShade),  // spine
    };
    // Each pair is a rib's height above the hips and its ring radius; the middle rib is the
    // widest. Squeezing z to 0.72 turns the round rings into a flat chest.
    const float ribs[][2] = {{0.26f, 0.17f}, {0.38f, 0.2f}, {0.5f, 0.19f}};
    for (auto [y, radius] : ribs)
        torso.push_back(Put(Torus(radius, 0.042f, 14, 6), {0, y, 0.01f}, kStraight, {1, 1, 0.72f}, kBone));
    torso.push_back(Put(Box({0.05f, 0.3f, 0.03f}), {0, 0.39f, 0.14f}, kStraight, kAsIs, kBone));  // breastbone
    torso.push_back(Put(Capsule(0.045f, 0.62f), {0, 0.62f, 0}, {0, 0, 90}, kAsIs, kBone));         // collarbones
    torso.push_back(Put(Cylinder(0.04f, 0.14f), {0, 0.69f, 0}, kStraight, kAsIs, kBoneShade));     // neck

    // The torso list is copied here, so its pieces must all be added before. Positions are
    // relative to the parent, and parents come before their children. The second mesh string names
    // a part whose pieces are borrowed, which is why LegRight can have an empty list. LegLeft
    // hangs from 0.85 and its foot, centred at -0.82 and 0.05 high, ends at 0.005, so the sole
    // just meets the ground.
    r.parts = {
        {.name = "Torso", .parent = "Model", .at = {0, 0.86f, 0}, .castsShadow = true,
         .mesh = {"skeleton torso", "", torso}},
        {.name = "Head", .parent = "Torso", .at = {0, 0.72f, 0},
         .mesh = {"skeleton head", "",
                  {
                      Put(Sphere(0.23f), {0, 0.17f, 0}, kStraight, {1, 1.05f, 1.08f}, kBone),  // skull
                      Pair(Sphere(0.064f), {0.085f, 0.19f, 0.185f}, kStraight, kAsIs, kSocket),
                      Put(Box({0.035f, 0.05f, 0.03f}), {0, 0.11f, 0.225f}, kStraight, kAsIs, kSocket),  // nose
                      Put(Box({0.17f, 0.06f, 0.13f}), {0, 0.0f, 0.08f}, kStraight, kAsIs, kBoneShade),   // jaw
                      Put(Box({0.15f, 0.03f, 0.02f}), {0, 0.045f, 0.19f}, kStraight, kAsIs, kWhite),     // teeth
                  }}},
        {.name = "Eyes", .parent = "Head", .glows = true,
         .mesh = {"skeleton eyes", "", {Pair(Sphere(0.042f), {0.085f, 0.19f, 0.215f}, kStraight, kAsIs, kEyeRed)}}},
        // The left arm from the shoulder down.
        {.name = "ArmLeft", .parent = "Torso", .at = {-0.27f, 0.62f, 0},
         .mesh = {"skeleton arm", "",
                  {
                      Put(Capsule(0.052f, 0.42f), {0, -0.19f, 0}, kStraight, kAsIs, kBone),
                      Put(Sphere(0.062f), {0, -0.39f, 0}, kStraight, kAsIs, kBoneShade),
                      Put(Capsule(0.046f, 0.38f), {0, -0.57f, 0.01f}, kStraight, kAsIs, kBone),
                      Put(Sphere(0.068f), {0, -0.77f, 0.02f}, kStraight, {1, 0.8f, 1.2f}, kBoneShade),
                  }}},
        // The right arm holds a sword raised forwards.
        {.name = "ArmRight", .parent = "Torso", .at = {0.27f, 0.62f, 0},
         .mesh = {"skeleton sword arm", "ArmLeft", SwordArm()}},
        // The left leg from the hip down to the ground.
        {.name = "LegLeft", .parent = "Model", .at = {-0.12f, 0.85f, 0},
         .mesh = {"skeleton leg", "",
                  {
                      Put(Capsule(0.06f, 0.46f), {0, -0.22f, 0}, kStraight, kAsIs, kBone),
                      Put(Sphere(0.072f), {0, -0.44f, 0.01f}, kStraight, kAsIs, kBoneShade),
                      Put(Capsule(0.054f, 0.42f), {0, -0.64f, 0}, kStraight, kAsIs, kBone),
                      Put(Box({0.11f, 0.05f, 0.22f}), {0, -0.82f, 0.05f}, kStraight, kAsIs, kBoneShade),
                  }}},
        {.name = "LegRight", .parent = "Model", .at = {0.12f, 0.85f, 0}, .mesh = {"skeleton leg", "LegLeft", {}}},
    };
    // From knee height up: the path's colliders below its feet are never touched.
    r.hit = {.capsule = true, .at = {0, 1.07f, 0}, .radius = 0.42f, .height = 1.5f};

    r.baseState = "Idle";
    {  // a rattling sway on the spot
        // One signal is shared by the torso, the arms and the bob, which keeps them in step at
        // 1.25 seconds a cycle. The magnitude in the Shift lifts the body twice per cycle and
        // never below its rest height, so the feet do not sink. The head's 0.33 hertz turn
        // deliberately falls out of step with the rest.
        const Signal sway = Wave(0.8f);
        r.idle = {
            Turn("Torso", 3 * Wave(0.4f), 0, 4 * sway),
            Turn("Head", 0, 14 * Wave(0.33f), 5 * Wave(0.8f, 0.2f)),
            Turn("ArmLeft", 12 * sway, 0, -4),
            Turn("ArmRight", -28 - 8 * sway, 0, 4),
            Shift("Model", 0, 0.025f * Abs(sway), 0),
        };
    }
    // A negative x turn swings a hanging arm forwards and up, so -165 is nearly straight overhead.
    // The arm's turn is -165 with the ramp at 0 and -165 + 115 = -50 with the ramp at 1, which
    // brings the blade down in front. The torso's lean uses the same 0.22 seconds so that both
    // arrive together.
    r.attack = {  // a slash of the sword from overhead
        Turn("ArmRight", -165 + 115 * Ramp(0.22f), 0, 6),
        Turn("Torso", 14 * Ramp(0.22f), -10, 0),
        Turn("Head", 10, 0, 0),
    };
    // A fixed pose without signals. The -82 degree turn lays the whole model on its back, and the
    // 0.14 lift makes room for the thickness of the torso, which would otherwise sink into the
    // ground.
    r.dead = {  // falls apart backwards
        Turn("Model", -82, 0, 0),       Shift("Model", 0, 0.14f, 0), Turn("ArmLeft", -20, 0, -55),
        Turn("ArmRight", -20, 0, 55),   Turn("Head", 25, 20, 0),     Turn("LegLeft", 0, 0, -12),
        Turn("LegRight", 0, 0, 12),
    };
    return r;
}

// ---- orc ----

// The right fist holds the club, pointing forwards and up.
std::vector<Piece> ClubArm() {
    // Must match the fist in the orc's ArmLeft, which the club arm borrows, so that the handle
    // passes through the hand.
    const Vec3 hand{0, -0.82f, 0.05f};
    const float tilt = 56;  // degrees from straight up towards the front
    const Vec3 along = Along(tilt);
    // Along turned a quarter circle in the y-z plane: still of length 1, and at right angles to
    // the club. At 56 degrees along is about (0, 0.56, 0.83) and across (0, -0.83, 0.56).
    const Vec3 across{0, -along.z, along.y};
    const Vec3 up{tilt, 0, 0};
    const Vec3 head = hand + along * 0.8f;
    std::vector<Piece> club = {
        Put(Cylinder(0.055f, 0.85f), hand + along * 0.22f, up, kAsIs, kWood),
        Put(Capsule(0.18f, 0.62f), head, up, kAsIs, kWood),
    };
    // Each pass adds one stud on the club's side and one across it, then the opposite two. The
    // 0.19 offset is just past the head's radius of 0.18, so the cones stick out. The turns aim
    // them outwards: for s = 1 the second stud gets 56 + 90 = 146 degrees, the direction of
    // across, and for s = -1 it gets -34, the reverse.
    for (float s : {-1.0f, 1.0f}) {  // studs
        club.push_back(Put(Cone(0.045f, 0.14f), head + Vec3(0.19f * s, 0, 0), {tilt, 0, -90 * s}, kAsIs, kIron));
        club.push_back(Put(Cone(0.045f, 0.14f), head + across * (0.19f * s) + along * 0.12f,
                           {s > 0 ? tilt + 90 : tilt - 90, 0, 0}, kAsIs, kIron));
    }
    // The head reaches 0.31 from its centre and this spike covers 0.28 to 0.44, so its base is
    // buried and its point shows.
    club.push_back(Put(Cone(0.05f, 0.16f), head + along * 0.36f, up, kAsIs, kIron));
    return club;
}

// Only rotation is frozen, so unlike the skeleton's, this body's height is left to physics.
EnemyRow OrcRow() {
    EnemyRow r{.kind = EnemyKind::Orc, .name = "Orc", .mass = 5, .frozen = Freeze::Rotation,
               .labelHeight = 2.6f, .labelAccent = kOrcSkin};
    // The layout follows the skeleton's: Torso carries the head and arms, while the legs hang from
    // Model and so do not follow the torso's lean. The boot ends at 0.74 - 0.61 - 0.11 = 0.02,
    // just above the ground.
    r.parts = {
        // Torso, from the hips up.
        {.name = "Torso", .parent = "Model", .at = {0, 0.72f, 0}, .castsShadow = true,
         .mesh = {"orc torso", "",
                  {
                      Put(Box({0.62f, 0.32f, 0.5f}), {0, 0.02f, 0}, kStraight, kAsIs, kLeather),  // loincloth
                      Put(Sphere(0.45f), {0, 0.42f, 0.03f}, kStraight, {1.12f, 1.0f, 0.86f}, kOrcSkin),  // belly
                      Put(Sphere(0.42f), {0, 0.74f, 0}, kStraight, {1.3f, 0.82f, 0.82f}, kOrcSkin),      // chest
                      Put(Torus(0.47f, 0.07f, 16, 6), {0, 0.17f, 0}, kStraight, {1, 1, 0.84f}, kLeatherDark),  // belt
                      Put(Box({0.17f, 0.13f, 0.05f}), {0, 0.17f, 0.4f}, kStraight, kAsIs, kIron),       // buckle
                      Put(Box({0.13f, 0.86f, 0.05f}), {0, 0.52f, 0.35f}, {-8, 0, 36}, kAsIs, kLeatherDark),  // strap
                      Pair(Sphere(0.21f), {0.5f, 0.88f, 0}, kStraight, {1.2f, 0.78f, 1.05f}, kIron),  // shoulder pads
                      Pair(Cone(0.055f, 0.17f), {0.56f, 1.04f, 0}, {0, 0, -18}, kAsIs, kTusk),
                  }}},
        {.name = "Head", .parent = "Torso", .at = {0, 1.02f, 0.06f},
         .mesh = {"orc head", "",
                  {
                      Put(Sphere(0.31f), {0, 0.2f, 0}, kStraight, {1.05f, 0.95f, 1.0f}, kOrcSkin),
                      Put(Box({0.44f, 0.17f, 0.32f}), {0, 0.04f, 0.09f}, kStraight, kAsIs, kOrcDark),  // jaw
                      Put(Box({0.42f, 0.07f, 0.12f}), {0, 0.31f, 0.22f}, {12, 0, 0}, kAsIs, kOrcDark),  // brow
                      Put(Sphere(0.065f), {0, 0.2f, 0.3f}, kStraight, kAsIs, kOrcDark),                   // nose
                      Pair(Cone(0.048f, 0.17f), {0.13f, 0.17f, 0.25f}, {-10, 0, 0}, kAsIs, kTusk),
                      Pair(Cone(0.075f, 0.28f), {0.33f, 0.25f, 0}, {0, 0, -78}, {1, 1, 0.5f}, kOrcSkin),  // ears
                      Put(Cone(0.09f, 0.24f), {0, 0.52f, -0.06f}, {-20, 0, 0}, kAsIs, kLeatherDark),      // topknot
                  }}},
        {.name = "Eyes", .parent = "Head", .glows = true,
         .mesh = {"orc eyes", "", {Pair(Sphere(0.036f), {0.1f, 0.255f, 0.27f}, kStraight, kAsIs, kEyeYellow)}}},
        {.name = "ArmLeft", .parent = "Torso", .at = {-0.62f, 0.8f, 0},
         .mesh = {"orc arm", "",
                  {
                      Put(Capsule(0.145f, 0.56f), {0, -0.22f, 0}, kStraight, kAsIs, kOrcSkin),
                      Put(Capsule(0.13f, 0.5f), {0, -0.55f, 0.03f}, kStraight, kAsIs, kOrcSkin),
                      Put(Cylinder(0.15f, 0.18f), {0, -0.56f, 0.03f}, kStraight, kAsIs, kLeather),  // bracer
                      Put(Sphere(0.16f), {0, -0.82f, 0.05f}, kStraight, kAsIs, kOrcDark),            // fist
                  }}},
        {.name = "ArmRight", .parent = "Torso", .at = {0.62f, 0.8f, 0}, .mesh = {"orc club arm", "ArmLeft", ClubArm()}},
        {.name = "LegLeft", .parent = "Model", .at = {-0.22f, 0.74f, 0},
         .mesh = {"orc leg", "",
                  {
                      Put(Cylinder(0.16f, 0.48f), {0, -0.2f, 0}, kStraight, kAsIs, kOrcSkin),
                      Put(Cylinder(0.135f, 0.3f), {0, -0.46f, 0}, kStraight, kAsIs, kOrcDark),
                      Put(Box({0.29f, 0.22f, 0.4f}), {0, -0.61f, 0.06f}, kStraight, kAsIs, kLeatherDark),  // boot
                  }}},
        {.name = "LegRight", .parent = "Model", .at = {0.22f, 0.74f, 0}, .mesh = {"orc leg", "LegLeft", {}}},
    };
    // With its round ends included, the capsule spans 0.35 to 2.05 in height. The arms hang at
    // 0.62 to each side, beyond its radius of 0.58, so neither they nor the club widen the target
    // much.
    r.hit = {.capsule = true, .at = {0, 1.2f, 0}, .radius = 0.58f, .height = 1.7f};

    r.baseState = "Walk";
    {  // the stride follows how fast the body goes: it stands when it stops
        // The legs have opposite signs, so one goes forwards as the other goes back, and each arm
        // swings against the leg on its own side. The club arm keeps its base of -30 even at a
        // standstill. The torso's forward lean has stride but no wave and vanishes when the orc
        // stops, whereas its slow roll and the head's turning have no stride and go on.
        const Signal step = Wave(1.6f);
        r.idle = {
            Turn("LegLeft", 30 * kStride * step, 0, 0),
            Turn("LegRight", -30 * kStride * step, 0, 0),
            Turn("ArmLeft", -24 * kStride * step, 0, -6),
            Turn("ArmRight", -30 + 14 * kStride * step, 0, 6),
            Turn("Torso", 6 * kStride, 7 * kStride * step, 3 * Wave(0.5f)),
            Turn("Head", 0, 10 * Wave(0.3f), 0),
            Shift("Model", 0, 0.06f * kStride * Abs(step), 0),
        };
    }
    // The club arm goes from -175 at ramp 0 to -50 at ramp 1. The other arm holds still, raised
    // forwards for balance.
    r.attack = {  // the club comes down from overhead
        Turn("ArmRight", -175 + 125 * Ramp(0.2f), 0, 8),
        Turn("ArmLeft", -40, 0, -20),
        Turn("Torso", 16 * Ramp(0.2f), 0, 0),
        Turn("Head", 12, 0, 0),
    };
    // Laid on its back like the skeleton, but lifted by 0.2 instead of 0.14 because the belly and
    // chest are thicker. The uneven leg turns keep the pose from looking stiff.
    r.dead = {
        Turn("Model", -84, 0, 0),     Shift("Model", 0, 0.2f, 0), Turn("ArmLeft", -30, 0, -60),
        Turn("ArmRight", -30, 0, 60), Turn("Head", 20, -25, 0),   Turn("LegLeft", -15, 0, -8),
        Turn("LegRight", 10, 0, 8),
    };
    return r;
}

// ---- bat ----

EnemyRow BatRow() {
    // The frozen height keeps the bat at its flying level without any lift force. The label height
    // is small because the model's origin is the middle of the body, not the ground.
    EnemyRow r{.kind = EnemyKind::Bat, .name = "Bat", .mass = 1, .frozen = Freeze::PositionY | Freeze::Rotation,
               .labelHeight = 0.95f, .labelAccent = kBatBelly};
    // The wings hang from Model and not from Torso, so each has its own shoulder pivot. The left
    // one stretches towards negative x, where a z turn of -12 raises the tip; the right one needs
    // +12 for the same effect. The membranes are spheres squashed to 0.06 of their height, thin
    // enough that the 30 degree x turn is what makes them visible from the front.
    r.parts = {
        {.name = "Torso", .parent = "Model", .castsShadow = true,
         .mesh = {"bat body", "",
                  {
                      Put(Sphere(0.3f), {0, 0, 0}, kStraight, {1, 1.15f, 0.95f}, kBatFur),
                      Put(Sphere(0.24f), {0, -0.03f, 0.09f}, kStraight, {1, 1.1f, 0.8f}, kBatBelly),
                      Put(Sphere(0.23f), {0, 0.31f, 0.08f}, kStraight, kAsIs, kBatFur),  // head
                      Pair(Cone(0.085f, 0.28f), {0.11f, 0.55f, 0.05f}, {0, 0, -18}, {1, 1, 0.6f}, kBatFur),  // ears
                      Pair(Cone(0.055f, 0.19f), {0.113f, 0.53f, 0.075f}, {0, 0, -18}, {1, 1, 0.4f}, kBatPink),
                      Put(Sphere(0.085f), {0, 0.26f, 0.28f}, kStraight, {1.2f, 0.8f, 0.9f}, kBatPink),  // snout
                      Pair(Cone(0.022f, 0.08f), {0.045f, 0.19f, 0.29f}, {180, 0, 0}, kAsIs, kWhite),  // fangs
                      Pair(Sphere(0.06f), {0.09f, -0.34f, 0.02f}, kStraight, {1, 0.7f, 1.4f}, kBatDark),  // feet
                  }}},
        {.name = "Eyes", .parent = "Torso", .glows = true,
         .mesh = {"bat eyes", "", {Pair(Sphere(0.047f), {0.085f, 0.35f, 0.27f}, kStraight, kAsIs, kEyeYellow)}}},
        // The left wing from the shoulder outwards: a bony arm and two lobes of membrane.
        // The wings are raised in a V and turned to show their membranes to whoever the
        // body faces: seen flat from the character's camera they would be thin lines.
        {.name = "WingLeft", .parent = "Model", .at = {-0.24f, 0.08f, 0}, .turned = true, .turn = {30, 0, -12},
         .mesh = {"bat wing", "",
                  {
                      Put(Capsule(0.035f, 0.78f), {-0.36f, 0.06f, 0}, {0, 0, 90}, kAsIs, kBatDark),
                      Put(Sphere(0.46f), {-0.45f, 0, -0.07f}, kStraight, {1, 0.06f, 0.62f}, kBatWing),
                      Put(Sphere(0.34f), {-0.86f, -0.01f, -0.12f}, kStraight, {1, 0.06f, 0.72f}, kBatWing),
                      Put(Cone(0.03f, 0.2f), {-1.2f, 0.06f, 0.02f}, {0, 0, 90}, kAsIs, kBatDark),  // claw
                  }}},
        {.name = "WingRight", .parent = "Model", .at = {0.24f, 0.08f, 0}, .turned = true, .turn = {30, 0, 12},
         .mesh = {"bat wing", "WingLeft", {}}},
    };
    // A sphere around body and head only: its top at 0.55 is level with the top of the head, while
    // the wings reach more than a unit to each side and stay outside.
    r.hit = {.capsule = false, .at = {0, 0.05f, 0}, .radius = 0.5f};

    r.baseState = "Fly";
    {  // quick wing beats; the body bobs against them
        // A positive z turn lowers the left wing and raises the right, so the opposite signs make
        // both wings beat together. At 2.6 hertz a beat takes about 0.38 seconds.
        const Signal beat = Wave(2.6f);
        r.idle = {
            Turn("WingLeft", 0, 0, 40 * beat),
            Turn("WingRight", 0, 0, -40 * beat),
            Turn("Model", 8, 0, 4 * Wave(0.5f)),
            Shift("Model", 0, -0.07f * beat, 0),
        };
    }
    // The wings and the tilt are held poses, and only the forward shift is ramped: 0.38 units
    // along z. The y turns sweep both wings to the front.
    r.attack = {  // a lunge with wings thrown up
        Turn("WingLeft", 0, 20, -50),
        Turn("WingRight", 0, -20, 50),
        Turn("Model", 28, 0, 0),
        Shift("Model", 0, -0.1f, 0.38f * Ramp(0.12f)),
    };
    // The signs are the reverse of the attack's, so the wings hang down instead of rising, and the
    // 55 degree x turn points the head at the ground.
    r.dead = {  // wings limp, head down
        Turn("WingLeft", 0, 35, 78),
        Turn("WingRight", 0, -35, -78),
        Turn("Model", 55, 0, 20),
        Shift("Model", 0, -0.15f, 0),
    };
    return r;
}

// ---- dragon ----

// The foundation the dragon guards: a ring of stones around a rune circle, open in
// the middle so that the dragon's shadow shows through it.
std::vector<Piece> Foundation() {
    std::vector<Piece> ring = {Put(Torus(0.9f, 0.1f, 20, 6), {0, 0.03f, 0}, kStraight, {1, 0.6f, 1}, kStone)};
    // The half step places the stones at 30, 90, 150 degrees and so on. The first lands at about
    // (0.78, 0.06, 0.45), on the 0.9 ring. The y turn is negative because a positive one would
    // carry the x axis towards negative z; this way the long side of each stone points outwards.
    for (int i = 0; i < 6; ++i) {
        const float a = kTau * (static_cast<float>(i) + 0.5f) / 6;
        ring.push_back(Put(Box({0.22f, 0.14f, 0.16f}), {0.9f * std::cos(a), 0.06f, 0.9f * std::sin(a)},
                           {0, -glm::degrees(a), 0}, kAsIs, kStoneDark));
    }
    ring.push_back(Put(Torus(0.6f, 0.04f, 20, 5), {0, 0.02f, 0}, kStraight, {1, 0.5f, 1}, kDragonOrange));
    return ring;
}

EnemyRow DragonRow() {
    EnemyRow r{.kind = EnemyKind::Dragon, .name = "Dragon", .mass = 6, .frozen = Freeze::Rotation,
               .labelHeight = 1.3f, .labelAccent = kDragonOrange};

    // Shapes stand along y, so the 90 degree x turn lays the torso along z with its front at
    // positive z. The neck, tilted 50 degrees, ends near y 0.57 and z 1.05, right where the Head
    // part is attached; moving either one opens a gap.
    std::vector<Piece> body = {
        Put(Capsule(0.42f, 1.6f), {0, 0, 0}, {90, 0, 0}, {1, 0.92f, 1}, kDragonRed),  // torso along z
        Put(Capsule(0.34f, 1.3f), {0, -0.13f, 0.05f}, {90, 0, 0}, {1, 0.9f, 1}, kDragonBelly),
        Put(Capsule(0.21f, 0.85f), {0, 0.3f, 0.72f}, {50, 0, 0}, kAsIs, kDragonRed),  // neck
    };
    // Evenly spaced from shoulders to hips, leaning backwards and halved in width so that they
    // look like blades.
    for (float z : {0.55f, 0.2f, -0.15f, -0.5f})
        body.push_back(Put(Cone(0.075f, 0.22f), {0, 0.42f, z}, {-20, 0, 0}, {0.5f, 1, 1}, kDragonOrange));  // back spikes
    body.insert(body.end(), {
        Pair(Capsule(0.1f, 0.46f), {0.26f, -0.38f, 0.45f}, {15, 0, 0}, kAsIs, kDragonRed),    // front legs
        Pair(Capsule(0.13f, 0.5f), {0.29f, -0.36f, -0.42f}, {-10, 0, 0}, kAsIs, kDragonRed),  // hind legs
        Pair(Cone(0.05f, 0.12f), {0.26f, -0.6f, 0.55f}, {90, 0, 0}, kAsIs, kHorn),           // claws
        Pair(Cone(0.06f, 0.13f), {0.29f, -0.6f, -0.32f}, {90, 0, 0}, kAsIs, kHorn),
    });

    // The body list is copied here, after the legs and claws have gone in. Jaw is a part of its
    // own so that it can open, with its pivot at the hinge and its box reaching forwards from
    // there: a positive x turn lowers the front. As a child of Head it follows every nod and snap.
    r.parts = {
        {.name = "Torso", .parent = "Model", .castsShadow = true, .mesh = {"dragon body", "", body}},
        {.name = "Head", .parent = "Torso", .at = {0, 0.62f, 1.05f},
         .mesh = {"dragon head", "",
                  {
                      Put(Sphere(0.27f), {0, 0, 0}, kStraight, {0.95f, 0.85f, 1.1f}, kDragonRed),
                      Put(Box({0.3f, 0.17f, 0.4f}), {0, -0.03f, 0.31f}, kStraight, kAsIs, kDragonRed),  // snout
                      Pair(Sphere(0.032f), {0.07f, 0.05f, 0.51f}, kStraight, kAsIs, kDragonDark),        // nostrils
                      Pair(Cone(0.065f, 0.34f), {0.13f, 0.2f, -0.1f}, {-55, 0, -12}, kAsIs, kHorn),      // horns
                      Pair(Box({0.09f, 0.05f, 0.16f}), {0.12f, 0.14f, 0.14f}, {0, 0, -15}, kAsIs, kDragonDark),  // brows
                  }}},
        {.name = "Jaw", .parent = "Head", .at = {0, -0.12f, 0.1f},
         .mesh = {"dragon jaw", "",
                  {
                      Put(Box({0.27f, 0.08f, 0.4f}), {0, 0, 0.19f}, kStraight, kAsIs, kDragonOrange),
                      Pair(Cone(0.025f, 0.07f), {0.09f, 0.06f, 0.34f}, kStraight, kAsIs, kWhite),  // teeth
                  }}},
        {.name = "Eyes", .parent = "Head", .glows = true,
         .mesh = {"dragon eyes", "", {Pair(Sphere(0.047f), {0.135f, 0.08f, 0.17f}, kStraight, kAsIs, kEyeYellow)}}},
        {.name = "WingLeft", .parent = "Model", .at = {-0.3f, 0.3f, 0.15f}, .turned = true, .turn = {38, 0, -22},
         .mesh = {"dragon wing", "",
                  {
                      Put(Capsule(0.055f, 1.5f), {-0.72f, 0.1f, 0}, {0, 0, 90}, kAsIs, kDragonDark),
                      Put(Sphere(0.8f), {-0.8f, 0, -0.32f}, kStraight, {1, 0.05f, 0.6f}, kDragonOrange),
                      Put(Sphere(0.45f), {-1.32f, -0.02f, -0.38f}, kStraight, {1, 0.05f, 0.75f}, kDragonOrange),
                      Put(Cone(0.05f, 0.24f), {-1.55f, 0.1f, 0}, {0, 0, 90}, kAsIs, kDragonDark),  // wing claw
                  }}},
        {.name = "WingRight", .parent = "Model", .at = {0.3f, 0.3f, 0.15f}, .turned = true, .turn = {38, 0, 22},
         .mesh = {"dragon wing", "WingLeft", {}}},
        {.name = "Tail", .parent = "Model", .at = {0, 0, -0.75f},
         .mesh = {"dragon tail", "",
                  {
                      Put(Cone(0.28f, 1.35f), {0, 0, -0.6f}, {-90, 0, 0}, {1, 1, 0.85f}, kDragonRed),
                      Put(Cone(0.18f, 0.32f), {0, 0, -1.36f}, {-90, 0, 0}, {1, 1, 0.3f}, kDragonOrange),  // spade
                  }}},
    };
    // A prop and not a part, so no move names it and it takes no part in the dragon's animation.
    r.props = {{"dragon foundation", "", Foundation()}};
    // The centre is pushed forwards by 0.2, so the sphere covers z from -0.55 to 0.95: the chest
    // and neck rather than the tail.
    r.hit = {.capsule = false, .at = {0, 0.05f, 0.2f}, .radius = 0.75f};

    r.baseState = "Fly";
    {  // slow heavy beats, the tail swinging
        // Head and jaw share the nod, so the mouth opens and closes with it. The jaw's turn runs
        // from 6 - 4 = 2 to 6 + 4 = 10 degrees and thus never shuts fully. The tail's two waves
        // have the same rate but are offset, so its tip circles instead of moving on a straight
        // line.
        const Signal beat = Wave(1.5f), nod = Wave(0.7f);
        r.idle = {
            Turn("WingLeft", 0, 0, 32 * beat),
            Turn("WingRight", 0, 0, -32 * beat),
            Turn("Tail", 6 * Wave(0.8f, 0.25f), 16 * Wave(0.8f), 0),
            Turn("Head", 6 * nod, 8 * Wave(0.35f), 0),
            Turn("Jaw", 6 + 4 * nod, 0, 0),
            Shift("Model", 0, -0.06f * beat, 0),
        };
    }
    // Only the head is thrown forwards, by 0.32, and the jaw goes with it. At 38 degrees the front
    // of the jaw drops by about 0.24. The wings are held raised, with signs opposite to the limp
    // ones in the dead pose.
    r.attack = {  // snaps forward with its jaws wide
        Shift("Head", 0, -0.05f, 0.32f * Ramp(0.1f)),
        Turn("Head", 12, 0, 0),
        Turn("Jaw", 38, 0, 0),
        Turn("WingLeft", 0, 0, -35),
        Turn("WingRight", 0, 0, 35),
    };
    // The body rolls 22 degrees to one side while the wings, head and tail droop.
    r.dead = {
        Turn("WingLeft", 0, 25, 70), Turn("WingRight", 0, -25, -70), Turn("Head", 48, 0, 0),
        Turn("Jaw", 22, 0, 0),       Turn("Tail", 28, 0, 0),         Turn("Model", 0, 0, 22),
    };
    return r;
}

}  // namespace

const std::vector<EnemyRow>& EnemyRows() {
    // Built on the first call and kept until the program ends, so references to rows stay valid.
    // The rows use the colour constants above, so the first call must not come from another file's
    // static initialisation, when those may not be set yet.
    static const std::vector<EnemyRow> rows = {SkeletonRow(), OrcRow(), BatRow(), DragonRow()};
    return rows;
}

// A linear search, ample for four rows. A kind without a row throws instead of falling back to
// another, so a new kind needs its row function added to the list in EnemyRows.
const EnemyRow& EnemyRowOf(EnemyKind kind) {
    for (const EnemyRow& r : EnemyRows())
        if (r.kind == kind) return r;
    throw std::logic_error(std::string("no row for the enemy kind ") + EnemyKindName(kind));
}

}  // namespace rw::content
