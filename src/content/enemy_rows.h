#pragma once
// The enemy kinds as rows: what each looks like (its parts and their meshes), how it
// weighs and where it can be hit, and how it moves. One builder reads them; what a
// kind does stays in its own code. A new kind is a row here, its component (under
// enemies/) and, in enemy_templates.cpp, the few lines that lay out the marks its
// component steers by and hand them to it.
#include <string>
#include <vector>

#include "level/level_data.h"
#include "platform/math.h"
#include "platform/physics/rigid_body.h"

namespace rw::content {

// ---- meshes ----

// A primitive, sized in units: a sphere's radius; a capsule's, cylinder's or cone's
// radius and height; a box's size; a torus's ring and tube radii and its detail.
struct Shape {
    enum class Kind { Sphere, Capsule, Cylinder, Cone, Box, Torus };
    Kind kind = Kind::Sphere;
    Vec3 size{0};
    int segments = 0, sides = 0;  // a torus's
};
Shape Sphere(float radius);
Shape Capsule(float radius, float height);
Shape Cylinder(float radius, float height);
Shape Cone(float radius, float height);
Shape Box(Vec3 size);
Shape Torus(float ring, float tube, int segments, int sides);

// A primitive placed in its part's frame: turned (degrees about z, then x, then y),
// scaled, painted. A pair is also drawn mirrored across the body's middle.
struct Piece {
    Shape shape;
    Vec3 at{0};
    Vec3 turn{0};
    Vec3 scale{1};
    Color color{};
    bool pair = false;
};

// One merged mesh. With `mirrorOf` it starts as the mirror image of that part's mesh
// (the right limbs are built from the left ones), its own pieces added to it.
struct MeshRow {
    std::string name;
    std::string mirrorOf;
    std::vector<Piece> pieces;
};

// ---- parts ----

// A part of the model: an object under "Model" or under an earlier part, drawn with
// the enemies' material (or the glowing one, for eyes).
struct PartRow {
    std::string name;
    std::string parent;
    Vec3 at{0};
    bool turned = false;  // set `turn` (degrees) on the object: raised wings
    Vec3 turn{0};
    bool glows = false;
    bool castsShadow = false;  // the main part casts the soft blob below the body
    MeshRow mesh;
};

// The harmful collider, on a child of the body ("Hitbox").
struct HitRow {
    bool capsule = false;  // else a sphere
    Vec3 at{0};
    float radius = 0;
    float height = 0;  // a capsule's, end to end
};

// ---- poses ----

// A value that moves with time: a wave on the copy's own clock (its phase
// included), or a ramp from 0 to 1 over some seconds after its state began.
struct Signal {
    enum class Kind { None, Wave, Ramp };
    Kind kind = Kind::None;
    float rate = 0;  // a wave's hertz, a ramp's seconds
    float offset = 0;  // a wave's, in cycles
    bool operator==(const Signal&) const = default;
};
Signal Wave(float hertz, float offset = 0);
Signal Ramp(float seconds);

// What a signal is multiplied by: its magnitude only, and (for a walker) how fast
// its body moves, 0 standing to 1 at a full stride.
struct Factor {
    Signal signal;
    bool magnitude = false;
    bool stride = false;
    Factor(Signal s = {}) : signal(s) {}
};
Factor Abs(Signal s);
extern const Factor kStride;

// base + amount × factor, or a constant: one angle (degrees) or offset (units).
struct Term {
    float base = 0;
    float amount = 0;
    Factor factor;
    Term(float constant = 0) : base(constant) {}
    Term(float a, Factor f) : amount(a), factor(f) {}
    bool Constant() const { return factor.signal.kind == Signal::Kind::None && !factor.stride; }
};
Term operator*(float amount, Factor f);
Term operator*(float amount, Signal s);
Term operator*(Term t, Factor f);   // amount × stride × signal
Term operator*(Term t, Signal s);
Term operator+(float base, Term t);
Term operator-(float base, Term t);

// A bone of the model (a part, or "Model" itself) turned from its rest rotation by
// x, y, z degrees (about z, then x, then y), or moved from its rest position.
struct Move {
    std::string bone;
    bool shift = false;
    Term x, y, z;
};
Move Turn(std::string bone, Term x, Term y, Term z);
Move Shift(std::string bone, Term x, Term y, Term z);

using PoseRow = std::vector<Move>;

// ---- kinds ----

struct EnemyRow {
    EnemyKind kind = EnemyKind::Skeleton;
    std::string name;  // of its root; its body is "<name>Body"
    float mass = 1;
    Freeze frozen = Freeze::Rotation;
    float labelHeight = 2;  // of its level label, above the body
    Color labelAccent{};
    std::vector<PartRow> parts{};  // in the order they are made: parents first
    std::vector<MeshRow> props{};  // meshes its own code places (the dragon's foundation)
    HitRow hit{};
    // The animator's states: its base state (named here), the attack and defeat.
    std::string baseState{};
    PoseRow idle{}, attack{}, dead{};
};

// Every kind, in the order of EnemyKind.
const std::vector<EnemyRow>& EnemyRows();
const EnemyRow& EnemyRowOf(EnemyKind kind);

}  // namespace rw::content
