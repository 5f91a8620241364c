/*
 * Builds the fixed and pooled pieces of a run as trees of scene objects: colliders to touch,
 * meshes to see, and components whose fields are pointed at their own parts. The level pieces hang
 * from a level root and are placed by a PathFrame that FrameAt takes from the spline, so each
 * builder works in plain offsets across, up and along the path. Gates, droplets and the finish
 * draw with one set of materials from Shared(). The two pooled effects are templates instead,
 * whose lambdas build a new tree for each copy. The path's colliders come straight from samples of
 * the spline.
 */
#include "content/run_templates.h"
#include "content/scene_wiring.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/face_camera.h"
#include "content/particle_presets.h"
#include "content/ui_kit.h"
#include "game/game_controller.h"
#include "level/gate.h"
#include "level/water_droplet.h"
#include "platform/path/spline.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particles.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "player/water_collected_effect.h"
#include "player/water_missle.h"

namespace rw::content {

namespace {

Color Rgb(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// Meshes and materials every level shares, made once.
struct Pieces {
    // One material serves every gate frame, because GateFrame puts the post and knob colours into
    // the mesh itself.
    MaterialRef vertexLit = Material::Make("Vertex Colours", {});
    MaterialRef plusPanel = Material::Make("Gate Plus", Rgb(0.22f, 0.62f, 1.0f, 0.42f), Shading::Alpha);
    MaterialRef timesPanel = Material::Make("Gate Times", Rgb(1.0f, 0.62f, 0.12f, 0.45f), Shading::Alpha);
    MaterialRef minusPanel = Material::Make("Gate Minus", Rgb(0.95f, 0.25f, 0.30f, 0.42f), Shading::Alpha);
    MaterialRef drop = Material::Make("Water Drop", Rgb(0.22f, 0.62f, 1.0f), Shading::Lit);
    MaterialRef dropShine = Material::Make("Drop Shine", Rgb(1, 1, 1, 0.9f), Shading::Unlit);
    MaterialRef checker;
    MaterialRef pillar;
    MeshRef dropMesh = meshes::Teardrop(0.34f, 0.9f, 14, 9);
    MeshRef shineMesh = meshes::Sphere(0.07f, 8, 5);
    MeshRef panelMesh = meshes::Box({1, 1, 0.04f});

    Pieces() {
        for (auto* m : {&plusPanel, &timesPanel, &minusPanel}) (*m)->doubleSided = true;
        drop->specular = 1.0f;
        drop->rim = 0.8f;
        drop->emission = 0.35f;
        checker = Material::Make("Finish Checker", {}, Shading::Lit,
                                 textures::Checker(Rgb(0.12f, 0.12f, 0.16f), Rgb(0.98f, 0.98f, 1.0f), 8, 128));
        checker->specular = 0.05f;
        checker->doubleSided = true;
        pillar = Material::Make("Finish Pillar", {}, Shading::Lit,
                                textures::Stripes(Rgb(0.98f, 0.35f, 0.32f), Rgb(1, 1, 1), 6, 0.1f));
    }
};

// Made at the first call rather than at program start, and the same object from then on. A change
// to one of these materials would show on all the gates or droplets that use it.
const Pieces& Shared() {
    static const Pieces pieces;
    return pieces;
}

// A gate frame of posts and a top bar `width` wide, coloured by the gate's kind.
MeshRef GateFrame(float width, Color post, Color knob) {
    MeshBuilder b;
    // The posts are centred at half their height, so they stand on y = 0 and reach 2.7. The bar is
    // centred on that height and spans 2.62 to 2.78.
    const float h = 2.7f, half = width * 0.5f;
    b.Add(*meshes::Cylinder(0.1f, h, 10), {-half, h * 0.5f, 0}, kIdentity, Vec3(1), post);
    b.Add(*meshes::Cylinder(0.1f, h, 10), {half, h * 0.5f, 0}, kIdentity, Vec3(1), post);
    b.Add(*meshes::Box({width, 0.16f, 0.16f}), {0, h, 0}, kIdentity, Vec3(1), post);
    b.Add(*meshes::Sphere(0.17f, 10, 6), {-half, h + 0.05f, 0}, kIdentity, Vec3(1), knob);
    b.Add(*meshes::Sphere(0.17f, 10, 6), {half, h + 0.05f, 0}, kIdentity, Vec3(1), knob);
    return b.Build("gate frame");
}

// Builds one half of a pair, centred `x` across from the holder. The gate's gateDuo is left for
// BuildGatePair to set, since the duo needs both gates.
Gate& BuildGate(Scene& s, GameObject& holder, const char* name, float x, float width, const GateData& g) {
    const Pieces& p = Shared();
    GameObject& o = s.CreateObject(name, &holder);
    o.SetTag(Gate::GATE_TAG);
    o.SetLocalPosition({x, 0, 0});
    BoxCollider& trigger = o.AddComponent<BoxCollider>();
    trigger.SetTrigger(true);
    // With its centre at half its height the trigger runs from the ground to y = 3, a little above
    // the frame, and 0.3 to either side of the gate along the path.
    trigger.SetSize({width, 3.0f, 0.6f});
    trigger.SetCenter({0, 1.5f, 0});

    // Multiplying is tested first in each choice of colour, so a multiplying gate looks the same
    // whatever its value. Of the adding gates, -5 gets the minus colours, while 0 counts as plus.
    const bool negative = !g.multiply && g.value < 0;
    const Color post = g.multiply ? Rgb(1.0f, 0.84f, 0.30f) : negative ? Rgb(1.0f, 0.62f, 0.62f) : Rgb(0.55f, 0.95f, 0.70f);
    const Color knob = g.multiply ? Rgb(1.0f, 0.55f, 0.10f) : negative ? Rgb(0.85f, 0.20f, 0.25f) : Rgb(0.25f, 0.55f, 1.0f);
    GameObject& frame = s.CreateObject("Frame", &o);
    frame.AddComponent<MeshRenderer>(GateFrame(width - 0.2f, post, knob), p.vertexLit).castsShadow = true;
    GameObject& panel = s.CreateObject("Panel", &o);
    panel.SetLocalPosition({0, 1.3f, 0});
    // The shared panel mesh is one unit square and is stretched to this gate. Centred at 1.3 and
    // 2.6 high, it ends just under the bar's lower face at 2.62.
    panel.SetLocalScale({width - 0.4f, 2.6f, 1});
    panel.AddComponent<MeshRenderer>(p.panelMesh, g.multiply ? p.timesPanel : negative ? p.minusPanel : p.plusPanel);

    Gate& gate = o.AddComponent<Gate>();
    gate.multiplicationSign = kMultiplicationSign;
    gate.Value = g.value;
    gate.IsMultiplication = g.multiply;
    const Color plate = g.multiply ? Rgb(0.85f, 0.42f, 0.05f, 0.92f) : negative ? Rgb(0.70f, 0.12f, 0.18f, 0.92f)
                                                                    : Rgb(0.10f, 0.42f, 0.88f, 0.92f);
    // The label is made empty and handed to the gate as its Text. It sits at z = -0.15, on the
    // side from which the path arrives, so the panel does not cover it.
    gate.Text = &MakeWorldLabel(s, o, "ValueLabel", {0, 1.75f, -0.15f}, {170, 96}, "", 72, Rgb(1, 1, 1), plate);
    return gate;
}

// An effect of its own on a child of `parent`.
ParticleSystem& Effect(Scene& s, GameObject& parent, const char* name, std::string_view preset) {
    return AddParticles(s.CreateObject(name, &parent), preset);
}

}  // namespace

// ---- labels ----

Text& MakeWorldLabel(Scene& s, GameObject& parent, const std::string& name, Vec3 localPosition, Vec2 size,
                     const std::string& text, float fontSize, Color textColor, Color plate) {
    // The canvas sits on this object and the text on a child of it. Callers that need the whole
    // label, to hide, scale or shrink it, therefore take the returned text's parent.
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(localPosition);
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = size;
    canvas.worldUnitsPerUnit = 0.01f;
    o.AddComponent<FaceCamera>();
    GameObject& fill = ui::MakeFill(s, o, name + "Plate");
    Image& image = fill.AddComponent<Image>();
    image.color = plate;
    // Below half the height, so the sides keep a short straight edge: a plate 90 high gets corners
    // of 36.
    image.cornerRadius = size.y * 0.4f;
    return ui::MakeText(s, o, name + "Text", {0.5f, 0.5f}, {0, 0}, size, text, fontSize, textColor, true);
}

// ---- pooled objects ----

TemplateRef MakeWaterMissleTemplate() {
    struct Tuning {
        // A little inside the drawn drop; at a full charge it still clears the caster.
        float colliderRadius = 0.4f;
        // What the smallest drop's glow promises: a drop a fifth of full size would
        // otherwise hit with a few centimetres.
        float colliderMinRadius = 0.2f;
    };
    // Every copy draws the same drop and halo (a pool makes several at once): they are
    // made with the template and shared.
    struct Shapes {
        MeshRef drop, halo;
    };
    // The lambda below keeps its own reference to the shapes, so they outlive this function and
    // last as long as the template can still make copies.
    auto shapes = std::make_shared<Shapes>();
    MeshBuilder b;
    // Drawn large: a charge from a little water is only a fifth of full size.
    b.Add(*meshes::Sphere(0.55f, 14, 9), Vec3(0), kIdentity, Vec3(1), Rgb(0.55f, 0.85f, 1.0f));
    // A tail behind it along the flight, tip backwards.
    b.Add(*meshes::Teardrop(0.55f, 1.6f, 14, 8), Vec3(0), AngleAxisDegrees(-90, axis::right), Vec3(1),
          Rgb(0.40f, 0.75f, 1.0f));
    shapes->drop = b.Build("water missle");
    shapes->halo = meshes::Sphere(0.85f, 12, 8);
    return MakeTemplate<Tuning>("WaterMissle", {}, [shapes](Scene& s, GameObject* parent, const Tuning& t) -> GameObject& {
        GameObject& root = s.CreateObject("WaterMissle", parent);
        root.SetTag(PlayerController::MISSLE_TAG);
        RigidBody& body = root.AddComponent<RigidBody>();
        // The missile does not fall, and contacts cannot turn it, so its tail is not knocked out
        // of line with the flight.
        body.SetUseGravity(false);
        body.SetMass(0.2f);
        body.SetConstraints(Freeze::Rotation);
        SphereCollider& collider = root.AddComponent<SphereCollider>();
        collider.SetRadius(t.colliderRadius);
        // At a fifth of full size the radius of 0.4 would come down to 0.08; the minimum of 0.2
        // holds from half size downwards.
        collider.SetMinRadius(t.colliderMinRadius);

        GameObject& core = s.CreateObject("Core", &root);
        // Unlike the shapes, the materials are made for each copy, so changing one missile's look
        // leaves the others alone.
        MaterialRef water = Material::Make("Missle Water", Rgb(1, 1, 1), Shading::Lit);
        water->emission = 0.55f;
        water->specular = 0.9f;
        water->rim = 0.8f;
        core.AddComponent<MeshRenderer>(shapes->drop, water);
        // Under the core, so that whatever scales or hides the drop does the same to its halo.
        GameObject& halo = s.CreateObject("Halo", &core);
        halo.AddComponent<MeshRenderer>(shapes->halo,
                                        Material::Make("Missle Halo", Rgb(0.25f, 0.55f, 1.0f, 0.6f), Shading::Additive));

        // Both effects hang from the root and not from the core, so scaling or hiding the drop
        // leaves the trail and the burst as they are.
        ParticleSystem& trail = Effect(s, root, "MissleEffect", "Missile Trail");
        ParticleSystem& burst = Effect(s, root, "CollisionEffect", "Missile Burst");

        WaterMissle& m = root.AddComponent<WaterMissle>();
        m.MissleEffect = &trail;
        m.CollisionEffect = &burst;
        m.rigidBody = &body;
        m.collider = &collider;
        m.drop = &core;
        Text& level = MakeWorldLabel(s, root, "MissleLevelLabel", {0, 1.2f, 0}, {150, 70}, "", 50, Rgb(1, 1, 1),
                                     Rgb(0.10f, 0.35f, 0.85f, 0.9f));
        // This is the label's canvas object, not the text's own, so switching it off takes the
        // plate away too. At 0.0075 the 150 by 70 label is about 1.13 by 0.53 world units.
        m.levelLabel = level.gameObject().parent();
        m.levelLabel->GetComponent<Canvas>()->worldUnitsPerUnit = 0.0075f;
        m.levelText = &level;
        m.levelLabel->SetActive(false);
        return root;
    });
}

// Builds the splash on the root itself and the sparkle on a child, so the two particle systems
// have an object each. There is nothing to tune, hence the empty Tuning.
TemplateRef MakeWaterCollectedTemplate() {
    struct Tuning {};
    return MakeTemplate<Tuning>("WaterCollectedPS", {}, [](Scene& s, GameObject* parent, const Tuning&) -> GameObject& {
        GameObject& root = s.CreateObject("WaterCollectedPS", parent);
        AddParticles(root, "Collected Splash");
        Effect(s, root, "Sparkle", "Collected Sparkle");
        root.AddComponent<WaterCollectedEffect>();
        return root;
    });
}

// ---- level pieces ----

PathFrame FrameAt(const Spline& spline, float distance) {
    SplinePoint p = spline.EvaluateLocal(distance);
    Vec3 flat{p.tangent.x, 0, p.tangent.z};
    // A path that runs straight up has no heading on the ground, and normalising a zero vector
    // would give no usable rotation. On a climb with the tangent (0, 0.6, 0.8) the heading becomes
    // (0, 0, 1), so pieces placed there stand upright instead of leaning with the slope.
    if (glm::length(flat) < 1e-4f) flat = axis::forward;
    // Across the path stays level even where the path climbs.
    return {p.position, LookRotation(glm::normalize(flat), axis::up)};
}

GameObject& BuildGatePair(Scene& s, GameObject& levelRoot, const PathFrame& at, const GatePairData& pair,
                          float laneHalfWidth) {
    GameObject& holder = s.CreateObject("GateHolder", &levelRoot);
    holder.SetTag(GateDuo::GATE_HOLDER_TAG);
    holder.SetLocalPosition(at.position);
    holder.SetLocalRotation(at.rotation);
    GateDuo& duo = holder.AddComponent<GateDuo>();
    // Each gate spans from the middle of the lane to a little past its edge, so a
    // character at either edge still passes through one.
    const float width = laneHalfWidth + 0.7f;
    // The gates meet at the middle without overlapping. With a lane half width of 2 each is 2.7
    // wide and centred at 1.35 to its side, so the left one spans -2.7 to 0 and the right one 0 to
    // 2.7.
    Gate& left = BuildGate(s, holder, "LeftGate", -width * 0.5f, width, pair.left);
    Gate& right = BuildGate(s, holder, "RightGate", width * 0.5f, width, pair.right);
    duo.leftGate = &left;
    duo.rightGate = &right;
    // Linked both ways, so that either gate can reach its partner through the duo.
    left.gateDuo = &duo;
    right.gateDuo = &duo;
    return holder;
}

GameObject& BuildDropletRow(Scene& s, GameObject& levelRoot, const PathFrame& at, const DropletRowData& row,
                            float laneHalfWidth) {
    const Pieces& p = Shared();
    GameObject& holder = s.CreateObject("WaterDropletHolder", &levelRoot);
    holder.SetTag(WaterDroplet::WATER_DROPLET_HOLDER_TAG);
    holder.SetLocalPosition(at.position);
    holder.SetLocalRotation(at.rotation);
    // The two marks are bare objects that all droplets of the row share. They move with the
    // holder, so the row follows the path's heading.
    GameObject& left = s.CreateObject("Left", &holder);
    left.SetLocalPosition({-laneHalfWidth, 0, 0});
    GameObject& right = s.CreateObject("Right", &holder);
    right.SetLocalPosition({laneHalfWidth, 0, 0});

    // A row without fractions still gets its holder and marks, only no droplets.
    for (std::size_t i = 0; i < row.lambdas.size(); ++i) {
        // No position is set here: the droplet is given the two marks, its fraction and its height
        // instead.
        GameObject& o = s.CreateObject("WaterDroplet", &holder);
        o.SetTag(WaterDroplet::WATER_DROPLET_TAG);
        SphereCollider& trigger = o.AddComponent<SphereCollider>();
        trigger.SetTrigger(true);
        trigger.SetRadius(0.4f);
        trigger.SetCenter({0, 0.35f, 0});
        // The drawn drop is a child, so its tilt does not touch the trigger, which stays on the
        // droplet's own object.
        GameObject& drop = s.CreateObject("Drop", &o);
        // Tilted a little so that the spin shows.
        drop.SetLocalRotation(AngleAxisDegrees(12, axis::forward));
        drop.AddComponent<MeshRenderer>(p.dropMesh, p.drop).castsShadow = true;
        GameObject& shine = s.CreateObject("Shine", &drop);
        shine.SetLocalPosition({-0.13f, 0.36f, -0.2f});
        shine.AddComponent<MeshRenderer>(p.shineMesh, p.dropShine);

        // The start offset grows by 0.15 along the row, so the third droplet, with i = 2, is 0.30
        // past the row's own offset.
        WaterDroplet& d = o.AddComponent<WaterDroplet>();
        d.left = &left;
        d.right = &right;
        d.Lambda = row.lambdas[i];
        d.height = row.height;
        // Neighbours bob a little out of step.
        d.startTimeOffset = row.startTimeOffset + 0.15f * static_cast<float>(i);
    }
    return holder;
}

GameObject& BuildFinish(Scene& s, GameObject& levelRoot, const PathFrame& at, float pathWidth) {
    const Pieces& p = Shared();
    GameObject& finish = s.CreateObject("Finish", &levelRoot);
    finish.SetLocalPosition(at.position);
    finish.SetLocalRotation(at.rotation);
    // The posts stand just outside the path. For a width of 6 they are centred at 3.3, and with a
    // radius of 0.22 they leave 0.08 free beyond the edge.
    const float half = pathWidth * 0.5f + 0.3f, h = 3.6f;

    MeshBuilder posts;
    posts.Add(*meshes::Cylinder(0.22f, h, 12), {-half, h * 0.5f, 0});
    posts.Add(*meshes::Cylinder(0.22f, h, 12), {half, h * 0.5f, 0});
    GameObject& pillars = s.CreateObject("Pillars", &finish);
    pillars.AddComponent<MeshRenderer>(posts.Build("finish posts"), p.pillar).castsShadow = true;

    GameObject& banner = s.CreateObject("Banner", &finish);
    // Centred at 3.25 and 0.8 high, the banner spans 2.85 to 3.65 and so covers the tops of the
    // posts at 3.6.
    banner.SetLocalPosition({0, h - 0.35f, 0});
    banner.SetLocalScale({2 * half, 0.8f, 1});
    banner.AddComponent<MeshRenderer>(meshes::Box({1, 1, 0.08f}), p.checker);
    // The shrinking component goes on the label's canvas object, so only the sign vanishes when
    // the watering begins; the arch and the end trigger stay.
    MakeWorldLabel(s, finish, "FinishLabel", {0, h + 0.45f, 0}, {300, 90}, "FINISH", 64, Rgb(1, 1, 1),
                   Rgb(0.15f, 0.15f, 0.2f, 0.85f))
        .gameObject().parent()->AddComponent<GoneWhenWateringBegins>();
    GameObject& line = s.CreateObject("FinishLine", &finish);
    // Lifted slightly off the path's surface, since two faces at the same height would flicker.
    line.SetLocalPosition({0, 0.02f, 0});
    line.AddComponent<MeshRenderer>(meshes::Plane({pathWidth, 1.0f}, 1), p.checker);

    // FarmAtPathEnd finds this object by its tag and places the farm from its position and forward
    // direction. It must therefore keep the frame's place and heading, which it does by having no
    // offset of its own.
    GameObject& end = s.CreateObject("Endpoint", &finish);
    end.SetTag(GameController::ENPOINT_TAG);
    BoxCollider& trigger = end.AddComponent<BoxCollider>();
    trigger.SetTrigger(true);
    // Reaches one unit past each edge of the path and from the ground to y = 4, so a runner at the
    // very edge still meets it.
    trigger.SetSize({pathWidth + 2, 4, 1});
    trigger.SetCenter({0, 2, 0});
    return finish;
}

GameObject& BuildPathColliders(Scene& s, GameObject& levelRoot, const Spline& spline, float pathWidth) {
    GameObject& holder = s.CreateObject("PathColliders", &levelRoot);
    // Set for the pair of layers, not for single boxes, so it covers every path box made below.
    s.System<PhysicsWorld>().IgnoreLayerCollision(PATH_LAYER, ENEMY_LAYER);
    const float thickness = 1.0f, step = 1.0f;
    const float length = spline.Length();
    // Rounded up so that samples are at most one unit apart: a length of 10.4 gives 11 steps and
    // 12 samples. At least one step keeps the division below valid for a path of no length.
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    std::vector<Vec3> samples;
    for (int i = 0; i <= n; ++i) samples.push_back(spline.EvaluateLocal(length * static_cast<float>(i) / n).position);

    auto addBox = [&](Vec3 a, Vec3 b) {
        Vec3 along = b - a;
        const float len = glm::length(along);
        // Two samples in the same place give no direction to turn a box to, and the division below
        // would be by zero.
        if (len < 1e-4f) return;
        along /= len;
        // Here the slope is kept, unlike in FrameAt: the box tilts with the path so that its top
        // can carry the character up.
        const Quat r = LookRotation(along, axis::up);
        GameObject& o = s.CreateObject("PathBox", &holder);
        o.SetLayer(PATH_LAYER);
        // The box's top face runs through both ends.
        o.SetLocalPosition((a + b) * 0.5f - (r * axis::up) * (thickness * 0.5f));
        o.SetLocalRotation(r);
        BoxCollider& box = o.AddComponent<BoxCollider>();
        // Overlapping ends close the seams where the slope changes.
        box.SetSize({pathWidth + 2, thickness, len + 0.4f});
    };
    // One box per stretch that stays within a few centimetres of a straight line, and
    // at most 12 units long: few boxes on straight paths, close ones on curves.
    std::size_t start = 0;
    // Two neighbouring samples are always a straight stretch, so the test starts two past the
    // start. The stretch grows until a sample breaks it, then closes at the one before, where the
    // next begins. A straight path 30 long gives boxes of 12, 12 and 6.
    for (std::size_t end = 2; end < samples.size(); ++end) {
        const Vec3 a = samples[start], b = samples[end];
        const Vec3 dir = glm::normalize(b - a);
        bool straight = glm::distance(a, b) <= 12;
        for (std::size_t k = start + 1; k < end && straight; ++k) {
            // What remains of d without its part along the chord is the sample's distance from the
            // straight line: 0.02 to the side still passes, 0.05 ends the stretch.
            const Vec3 d = samples[k] - a;
            straight = glm::length(d - dir * glm::dot(d, dir)) < 0.03f;
        }
        if (!straight) {
            addBox(a, samples[end - 1]);
            start = end - 1;
        }
    }
    // The loop adds a box only when a stretch breaks, so the last one is still open here. The
    // start is at most the last sample but one, so it has two different samples.
    addBox(samples[start], samples.back());
    return holder;
}

}  // namespace rw::content
