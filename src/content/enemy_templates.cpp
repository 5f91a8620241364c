#include "content/enemy_templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "content/enemy_rows.h"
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

// Where the kinds' own code places their marks (each kind's mass, label and hit
// shape are in its row). Heights are above the path's surface; lateral distances
// from its centre line.
struct Tuning {
    // Bat: flies at the height of the character's chest, sweeping out beyond the
    // path's edges so no lane is safe for long.
    float batHeight = 1.15f;
    float batOutsidePath = 0.6f;
    // Dragon: the bottom of its sweep is in the character's way, the top clear of it.
    float dragonBottom = 1.25f;
    float dragonTop = 3.6f;
    float dragonDeadSide = 1.2f;  // beyond the path's edge
    float dragonDeadHeight = 2.6f;
    float dragonDeadAhead = 1.5f;
    // Orc: how fast (per second) a running orc takes the height of the path under it.
    float orcHeightGain = 10;
    // The dragon's own level, which sizes it: it is the biggest of the four.
    int dragonTemplateLevel = 25;
};
const Tuning kTuning;

constexpr float kTau = 2 * std::numbers::pi_v<float>;
const Color kWhite{1, 1, 1, 1};

Quat Deg(float x, float y, float z) { return EulerDegrees(x, y, z); }

// ---- models ----

MeshRef Primitive(const Shape& s) {
    switch (s.kind) {
        case Shape::Kind::Sphere: return meshes::Sphere(s.size.x, 12, 8);
        case Shape::Kind::Capsule: return meshes::Capsule(s.size.x, s.size.y, 10, 3);
        case Shape::Kind::Cylinder: return meshes::Cylinder(s.size.x, s.size.y, 10);
        case Shape::Kind::Cone: return meshes::Cone(s.size.x, s.size.y, 10);
        case Shape::Kind::Box: return meshes::Box(s.size);
        case Shape::Kind::Torus: return meshes::Torus(s.size.x, s.size.y, s.segments, s.sides);
    }
    return meshes::Box(s.size);
}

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

// The index of the part called `name` among the first `before` parts of a row.
std::size_t PartIndex(const std::vector<PartRow>& parts, const std::string& name, std::size_t before) {
    for (std::size_t i = 0; i < before && i < parts.size(); ++i)
        if (parts[i].name == name) return i;
    throw std::logic_error("enemy part \"" + name + "\" is not among the parts made before it");
}

// One mesh of a row; `made` holds the meshes of the row's parts made so far.
MeshRef BuildMesh(const MeshRow& row, const std::vector<PartRow>& parts, const std::vector<MeshRef>& made) {
    MeshBuilder b;
    if (!row.mirrorOf.empty()) {
        const Mesh& original = *made[PartIndex(parts, row.mirrorOf, made.size())];
        if (row.pieces.empty()) return Mirror(original, row.name);
        b.Add(*Mirror(original, "mirrored"));
    }
    for (const Piece& p : row.pieces) {
        const MeshRef m = Primitive(p.shape);
        if (p.pair)
            Pair(b, *m, p.at, p.turn, p.scale, p.color);
        else
            b.Add(*m, p.at, p.turn == Vec3(0) ? kIdentity : EulerDegrees(p.turn), p.scale, p.color);
    }
    return b.Build(row.name);
}

std::shared_ptr<const AnimatorController> ControllerOf(const EnemyRow& row);

// Every mesh, material and animator controller of the enemies, made from their rows
// once per run and shared by every copy.
struct EnemyModels {
    MaterialRef body = Material::Make("Enemy", kWhite);
    MaterialRef glow = Material::Make("Enemy Eyes", kWhite);

    struct Kind {
        std::vector<MeshRef> parts;  // one for each part of its row
        std::vector<MeshRef> props;  // one for each of its row's props
        std::shared_ptr<const AnimatorController> controller;
    };
    std::vector<Kind> kinds;  // in the order of the rows

    EnemyModels() {
        glow->emission = 0.85f;
        body->specular = 0.2f;
        for (const EnemyRow& row : EnemyRows()) {
            Kind& k = kinds.emplace_back();
            for (const PartRow& part : row.parts) k.parts.push_back(BuildMesh(part.mesh, row.parts, k.parts));
            for (const MeshRow& prop : row.props) k.props.push_back(BuildMesh(prop, row.parts, k.parts));
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i].controller = ControllerOf(EnemyRows()[i]);
    }

    const Kind& Of(const EnemyRow& row) const { return kinds[static_cast<std::size_t>(&row - EnemyRows().data())]; }
};

EnemyModels& Models(Scene& s) { return s.runtime().Service<EnemyModels>(); }

}  // namespace

void InstallEnemyModels(Runtime& runtime) { runtime.AddService(std::make_shared<EnemyModels>()); }

namespace {

// ---- animation ----

// Each copy has its own phase (a float parameter set when it is built) so that a
// crowd of enemies does not move in lockstep.
constexpr const char* PHASE_KEY = "Phase";

float Wave(float t, float hertz, float offset = 0) { return std::sin(kTau * (hertz * t + offset)); }
// 0 to 1 over `seconds` after the state was entered.
float Ramp(const Pose& p, float seconds) { return std::min(p.time() / seconds, 1.0f); }

// How fast a walker walks, from its body's velocity: it stands when it stops.
float Stride(const Pose& p) {
    const RigidBody* rb = p.animator().gameObject().GetComponent<RigidBody>();
    if (!rb || rb->isKinematic()) return 0;
    Vec3 v = rb->velocity();
    v.y = 0;
    return std::min(glm::length(v) / 2.5f, 1.0f);
}

// A pose row made ready to play: each of its signals is worked out once a frame.
class Motion {
public:
    // Bones and the phase are numbered by the controller the motion plays in.
    Motion(const PoseRow& row, AnimatorController& controller) : phase_(controller.ParameterIndex(PHASE_KEY)) {
        for (const Move& m : row)
            steps_.push_back({controller.BoneId(m.bone), m.shift, {Value(m.x), Value(m.y), Value(m.z)}});
    }

    void operator()(Pose& p) const {
        std::array<float, kMostSignals> at{};
        // Seconds into the motion, this copy's phase included.
        const float t = clock_ ? p.time() + p.parameter(phase_) : 0;
        for (std::size_t i = 0; i < signals_.size(); ++i) {
            const Signal& s = signals_[i];
            at[i] = s.kind == Signal::Kind::Wave ? Wave(t, s.rate, s.offset) : Ramp(p, s.rate);
        }
        const float stride = stride_ ? Stride(p) : 0;
        for (const Step& s : steps_) {
            const float x = Of(s.v[0], at, stride), y = Of(s.v[1], at, stride), z = Of(s.v[2], at, stride);
            if (s.shift)
                p.ShiftFromRest(s.bone, {x, y, z});
            else
                p.TurnFromRest(s.bone, EulerDegrees(x, y, z));
        }
    }

private:
    static constexpr std::size_t kMostSignals = 8;
    struct Compiled {
        float base, amount;
        int signal;  // below 0: none
        bool magnitude, stride;
    };
    struct Step {
        int bone;
        bool shift;
        Compiled v[3];
    };

    Compiled Value(const Term& t) {
        Compiled c{t.base, t.amount, -1, t.factor.magnitude, t.factor.stride};
        stride_ = stride_ || t.factor.stride;
        const Signal& s = t.factor.signal;
        if (s.kind == Signal::Kind::None) return c;
        clock_ = clock_ || s.kind == Signal::Kind::Wave;
        auto known = std::find(signals_.begin(), signals_.end(), s);
        if (known == signals_.end()) {
            if (signals_.size() == kMostSignals) throw std::logic_error("an enemy pose has too many signals");
            known = signals_.insert(signals_.end(), s);
        }
        c.signal = static_cast<int>(known - signals_.begin());
        return c;
    }

    // Written as the poses were by hand: base + amount × stride × signal, each step
    // only where the term has it.
    static float Of(const Compiled& c, const std::array<float, kMostSignals>& at, float stride) {
        if (c.signal < 0 && !c.stride) return c.base;
        float v = c.stride ? c.amount * stride : c.amount;
        if (c.signal >= 0) {
            const float s = at[static_cast<std::size_t>(c.signal)];
            v = v * (c.magnitude ? std::fabs(s) : s);
        }
        return c.base == 0 ? v : c.base + v;
    }

    int phase_;
    std::vector<Signal> signals_;
    std::vector<Step> steps_;
    bool clock_ = false, stride_ = false;
};

std::shared_ptr<const AnimatorController> ControllerOf(const EnemyRow& row) {
    const std::string& base = row.baseState;
    auto c = std::make_shared<AnimatorController>();
    c->AddBool(EnemyBody::ANIMATOR_DEAD_KEY);
    c->AddBool(EnemyBody::ANIMATOR_ATTACK_KEY);
    c->AddFloat(PHASE_KEY);
    c->AddState(base, Motion(row.idle, *c));
    c->AddState("Attack", Motion(row.attack, *c));
    c->AddState("Dead", Motion(row.dead, *c));
    c->AddTransition(AnimatorController::ANY_STATE, "Dead", {Condition::If(EnemyBody::ANIMATOR_DEAD_KEY)}, 0.25f);
    c->AddTransition(base, "Attack",
                     {Condition::If(EnemyBody::ANIMATOR_ATTACK_KEY), Condition::IfNot(EnemyBody::ANIMATOR_DEAD_KEY)},
                     0.06f);
    // The attack plays out for a moment after its 0.1 s flag is gone.
    c->AddTransition("Attack", base, {Condition::IfNot(EnemyBody::ANIMATOR_ATTACK_KEY)}, 0.25f, 0.45f);
    return c;
}

class PoseWhenSeen;

// The camera as a lookout's tick saw it, worked out once for all its looks: nothing a
// look switches moves a camera.
struct CameraView {
    const GameObject* camera = nullptr;
    Vec3 at{0};
    Vec3 forward{0};
    bool forwardKnown = false;
    void Look(const GameObject& cam) {
        if (&cam == camera) return;
        camera = &cam;
        at = cam.position();
        forwardKnown = false;
    }
    Vec3 Forward() {
        if (!forwardKnown) {
            forward = camera->forward();
            forwardKnown = true;
        }
        return forward;
    }
};

// Steps the looks of a level's enemies in one tick of its own, ahead of every enemy's
// ticks: an enemy looks every few ticks, and the lookout visits only those due, each
// kept among the others that look on the same ticks. Bodies move in the physics steps
// and the camera after the ticks, so each looks at what it would have seen in its own
// place among them, and a label it wakes still ticks this frame.
class EnemyLookout : public Component {
public:
    void Watch(PoseWhenSeen& p);
    void Tick() override;

    static constexpr int kLookEvery = 6;  // ticks between one enemy's looks

private:
    friend class PoseWhenSeen;
    // The live ones, by the tick of their next look: all of a group look on the same
    // ticks, kLookEvery apart, in the order they were made (as their ticks would come).
    void Join(PoseWhenSeen& p);
    void Leave(PoseWhenSeen& p);
    void Place(PoseWhenSeen& p);  // into the group of its next look
    std::vector<PoseWhenSeen*>& GroupLookingAt(std::int64_t tick) {
        return groups[static_cast<std::size_t>(tick % kLookEvery)];
    }
    std::array<std::vector<PoseWhenSeen*>, kLookEvery> groups;
    std::int64_t ticks = 0;  // ticks so far
    std::size_t watched = 0;
};

// Poses the model only while the player could see it, and far away only every other
// frame: behind the main camera or lost in the fog, its animator keeps its flags and
// state but is not evaluated (a level's far enemies cost nothing to draw and little
// to run). Its frame's part is stepped by the level's EnemyLookout while it is live,
// as its own tick would be.
class PoseWhenSeen : public Component {
public:
    Ref<Animator> animator;
    // The label's turn, which follows the pose: switched off with the animator, so it
    // is not called while there is nothing for it to do.
    Ref<Component> label;
    float margin = 4;  // units: a big body reaches this far beyond its centre
    // Beyond this a body is a few pixels on a phone and deep in the fog: its sway
    // would not show.
    float farthest = 80;
    // Beyond this it is small enough to be posed every other frame, and beyond the
    // second, where it is a few dozen pixels deep in the fog, every third.
    float everyFrameWithin = 30;
    float everyOtherFrameWithin = 50;

    void OnFirstRun() override {
        Camera* cam = Camera::Main(scene());
        if (cam) camera = &cam->gameObject();
        const SceneLighting& lighting = scene().System<SceneLighting>();
        range = lighting.fog ? lighting.fogEnd : farthest;
        if (cam) range = std::min(range, cam->farClip);
        range = std::min(range, farthest) + margin;
        ready = true;
        if (EnemyLookout* l = lookout.get()) l->Join(*this);
    }
    void OnEnable() override {
        if (EnemyLookout* l = lookout.get(); l && ready) l->Join(*this);
    }
    void OnDisable() override {
        if (EnemyLookout* l = lookout.get(); l && ready) l->Leave(*this);
    }

private:
    friend class EnemyLookout;
    // A look every few frames is soon enough for something this far away. False when
    // there is no animator to switch: then it looks again on the next tick.
    bool Look(CameraView& view) {
        Animator* a = animator.get();
        if (!a) return false;
        bool seen = true;
        if (const GameObject* cam = camera.get()) {
            const Vec3 at = gameObject().position();
            view.Look(*cam);
            const Vec3 d = at - view.at;
            const float distance2 = glm::dot(d, d);
            seen = distance2 < range * range && glm::dot(d, view.Forward()) > -margin;
            a->poseEvery = distance2 < everyFrameWithin * everyFrameWithin             ? 1
                           : distance2 < everyOtherFrameWithin * everyOtherFrameWithin ? 2
                                                                                       : 3;
        }
        if (seen == a->enabled()) return true;
        a->SetEnabled(seen);
        if (Component* l = label.get()) l->SetEnabled(seen);
        // Back in view it shows the state it is in, not a fade that began unseen: one
        // step takes the transitions its flags call for, the next ends their fades.
        if (seen) {
            a->Evaluate(kCatchUp);
            a->Evaluate(kCatchUp);
        }
        return true;
    }

    static constexpr float kCatchUp = 0.5f;  // seconds: longer than any fade
    Ref<GameObject> camera;
    float range = 1000;
    // Out of the lookout's groups, the lookout's ticks until its next look (the first
    // comes with the first tick); in them, the tick of that look.
    std::int64_t nextLook = 1;
    bool grouped = false;
    Ref<EnemyLookout> lookout;
    std::size_t rank = 0;  // its place among the lookout's
    bool ready = false;    // its first run is done
};

void EnemyLookout::Watch(PoseWhenSeen& p) {
    p.lookout = this;
    p.rank = watched++;
}

void EnemyLookout::Tick() {
    ++ticks;
    // A look switches animators and labels, never a PoseWhenSeen: the groups hold,
    // but for one that found no animator, which moves to the next tick's group.
    std::vector<PoseWhenSeen*>& due = GroupLookingAt(ticks);
    CameraView view;
    for (std::size_t i = 0; i < due.size();) {
        PoseWhenSeen& p = *due[i];
        if (p.Look(view)) {
            p.nextLook = ticks + kLookEvery;
            ++i;
            continue;
        }
        due.erase(due.begin() + static_cast<std::ptrdiff_t>(i));
        p.nextLook = ticks + 1;
        Place(p);
    }
}

void EnemyLookout::Join(PoseWhenSeen& p) {
    if (p.grouped) return;
    p.nextLook += ticks;
    p.grouped = true;
    Place(p);
}

void EnemyLookout::Leave(PoseWhenSeen& p) {
    if (!p.grouped) return;
    std::erase(GroupLookingAt(p.nextLook), &p);
    p.nextLook -= ticks;
    p.grouped = false;
}

void EnemyLookout::Place(PoseWhenSeen& p) {
    std::vector<PoseWhenSeen*>& group = GroupLookingAt(p.nextLook);
    auto at = std::lower_bound(group.begin(), group.end(), p.rank,
                               [](const PoseWhenSeen* q, std::size_t rank) { return q->rank < rank; });
    group.insert(at, &p);
}

// The level label shrinks away once its enemy is defeated: the number was the
// challenge, and a plate left on a body that rests and rises past the camera would
// only hide the path.
class LabelLeavesOnDefeat : public Component {
public:
    Ref<EnemyBody> body;
    float seconds = 0.3f;

    void OnFirstRun() override {
        // Nothing to do until the defeat: it sleeps till its body wakes it.
        if (EnemyBody* b = body.get(); b && !b->IsDead()) {
            b->WakeOnDefeat(*this);
            SetEnabled(false);
        }
    }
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

// ---- building ----

GameObject& Part(Scene& s, GameObject& parent, const std::string& name, Vec3 local, const MeshRef& mesh,
                 const MaterialRef& material) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    if (mesh) o.AddComponent<MeshRenderer>(mesh, material);
    return o;
}

// The main part of a model also casts the soft blob below it.
void CastsShadow(GameObject& part) {
    if (auto* r = part.GetComponent<MeshRenderer>()) r->castsShadow = true;
}

GameObject& Empty(Scene& s, GameObject& parent, const std::string& name, Vec3 local) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    return o;
}

// The level label: a bold number on a small plate, on a canvas that faces away from
// the camera, above the enemy's head.
Text& LevelLabel(Scene& s, GameObject& body, PoseWhenSeen& seen, float height, Color accent) {
    GameObject& o = s.CreateObject("LevelLabel", &body);
    o.SetLocalPosition({0, height, 0});
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = {150, 86};
    canvas.worldUnitsPerUnit = 0.0085f;
    EnemyCanvas& turn = o.AddComponent<EnemyCanvas>();
    seen.label = &turn;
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

RigidBody& Weigh(GameObject& o, float mass, Freeze frozen) {
    o.SetTag(EnemyBody::ENEMY_TAG);
    o.SetLayer(ENEMY_LAYER);
    RigidBody& rb = o.AddComponent<RigidBody>();
    rb.SetMass(mass);
    rb.SetUseGravity(false);
    rb.SetConstraints(frozen);
    return rb;
}

PoseWhenSeen& Animate(GameObject& o, std::shared_ptr<const AnimatorController> controller, float phase,
                      EnemyLookout& lookout) {
    Animator& a = o.AddComponent<Animator>();
    a.controller = std::move(controller);
    a.poseWhenDrawn = true;  // only the model's parts hang on its bones
    a.SetFloat(PHASE_KEY, phase);
    PoseWhenSeen& seen = o.AddComponent<PoseWhenSeen>();
    seen.animator = &a;
    lookout.Watch(seen);
    return seen;
}

// A phase from where the enemy stands, the same on every run.
float PhaseOf(const EnemyData& e) {
    const float h = std::sin(e.at * 91.7f + e.startLambda * 37.3f + static_cast<float>(e.level) * 3.1f) * 43758.5453f;
    return (h - std::floor(h)) * 4;
}

// The root: the record, and a path follower standing at `at` along the path.
GameObject& Root(Scene& s, GameObject& levelRoot, Spline& spline, const std::string& name, const EnemyData& e,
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

// What a kind's own code lays out with: the steps every kind shares (its body with
// the model, hit shape and animator of its row; its level label) are here.
struct Placing {
    Scene& s;
    Spline& spline;
    const LevelData& level;
    const EnemyData& e;
    const EnemyRow& row;
    const EnemyModels& models;
    GameObject& root;
    PathFollower& follower;
    EnemyLookout& lookout;
    PoseWhenSeen* seen = nullptr;  // the body's, once Body has made it

    // An empty mark under the root (or under `parent`).
    GameObject& Mark(const char* name, Vec3 local, GameObject* parent = nullptr) {
        return Empty(s, parent ? *parent : root, name, local);
    }

    // The body at `local` under the root, facing the start of the path.
    GameObject& Body(Vec3 local) {
        const EnemyModels::Kind& look = models.Of(row);
        GameObject& body = Empty(s, root, row.name + "Body", local);
        body.SetLocalRotation(Deg(0, 180, 0));
        Weigh(body, row.mass, row.frozen);
        seen = &Animate(body, look.controller, PhaseOf(e), lookout);
        GameObject& model = Empty(s, body, "Model", {0, 0, 0});
        std::vector<GameObject*> parts;
        for (std::size_t i = 0; i < row.parts.size(); ++i) {
            const PartRow& part = row.parts[i];
            GameObject& parent = part.parent == "Model" ? model : *parts[PartIndex(row.parts, part.parent, i)];
            GameObject& o = Part(s, parent, part.name, part.at, look.parts[i], part.glows ? models.glow : models.body);
            if (part.turned) o.SetLocalRotation(EulerDegrees(part.turn));
            if (part.castsShadow) CastsShadow(o);
            parts.push_back(&o);
        }
        const HitRow& hit = row.hit;
        if (hit.capsule) {
            CapsuleCollider& c = Hitbox<CapsuleCollider>(s, body, hit.at);
            c.SetRadius(hit.radius);
            c.SetHeight(hit.height);
        } else {
            Hitbox<SphereCollider>(s, body, hit.at).SetRadius(hit.radius);
        }
        return body;
    }

    // After the kind's component is on its body: its follower and its label.
    void Finish(EnemyBody& k) {
        k.follower = &follower;
        k.levelText = &LevelLabel(s, k.gameObject(), *seen, row.labelHeight, row.labelAccent);
        LeavesOnDefeat(k);
    }
};

// The marks of a kind that moves across the path: `w` to its right and left of the
// centre line, and the target it steers to between them.
struct Lanes {
    GameObject *left, *right, *target;
};
Lanes LaneMarks(Placing& p, float w) {
    GameObject& left = p.Mark("TargetLeft", {-w, 0, 0});
    GameObject& right = p.Mark("TargetRight", {w, 0, 0});
    return {&left, &right, &p.Mark("Target", {0, 0, 0})};
}
template <class K>
K& Steered(GameObject& body, const Lanes& lanes) {
    K& k = body.AddComponent<K>();
    k.target = lanes.target;
    k.targetRight = lanes.right;
    k.targetLeft = lanes.left;
    return k;
}

// ---- the kinds' own layouts ----

void PlaceSkeleton(Placing& p) {
    const float w = p.level.rig.laneHalfWidth;
    const Lanes lanes = LaneMarks(p, w);
    p.Finish(Steered<Skeleton>(p.Body({w * (2 * p.e.startLambda - 1), 0, 0}), lanes));
}

void PlaceOrc(Placing& p) {
    const float at = p.e.at * p.spline.Length();
    p.follower.follow = true;
    p.follower.speed = p.e.speed;
    p.follower.endBehaviour = PathFollower::EndBehaviour::PingPong;
    p.follower.clipStart = at - p.e.stretch;
    p.follower.clipEnd = at + p.e.stretch;

    // The orc runs at the character, so its marks are laid out for that heading: the
    // right mark is on the character's right while the orc comes towards them.
    const float w = p.level.rig.laneHalfWidth;
    const Lanes lanes = LaneMarks(p, -w);
    Orc& k = Steered<Orc>(p.Body({w * (2 * p.e.startLambda - 1), 0, 0}), lanes);
    p.Finish(k);
    k.heightGain = kTuning.orcHeightGain;
}

void PlaceBat(Placing& p) {
    const float w = p.level.pathWidth / 2 + kTuning.batOutsidePath;
    const Lanes lanes = LaneMarks(p, w);
    // Where the first frame's sweep will put it (a phase of 1 starts at the right mark).
    const float phase = p.e.startLambda;
    const float lambda = phase >= 1 ? 1 : EaseSweep(phase);
    Bat& k = Steered<Bat>(p.Body({w * (2 * lambda - 1), kTuning.batHeight, 0}), lanes);
    k.lambdaChangeSpeed = p.e.sweepSpeed;
    p.Finish(k);
}

void PlaceDragon(Placing& p) {
    const EnemyData& e = p.e;
    const float w = p.level.rig.laneHalfWidth;
    GameObject& borderLeft = p.Mark("BorderLeft", {-w, 0, 0});
    GameObject& borderRight = p.Mark("BorderRight", {w, 0, 0});
    // The fraction 1 is the left border here.
    const float across = w * (1 - 2 * e.startLambda);
    GameObject& foundation =
        Part(p.s, p.root, "DragonFoundation", {across, 0, 0}, p.models.Of(p.row).props.at(0), p.models.body);
    GameObject& top = p.Mark("TargetTop", {0, kTuning.dragonTop, 0}, &foundation);
    GameObject& bottom = p.Mark("TargetBottom", {0, kTuning.dragonBottom, 0}, &foundation);
    GameObject& target = p.Mark("Target", {0, kTuning.dragonBottom, 0}, &foundation);
    // Defeated, it glides off to the side of the path it guarded.
    const float side = e.startLambda >= 0.5f ? -1.0f : 1.0f;
    GameObject& dead = p.Mark("TargetDead", {side * (p.level.pathWidth / 2 + kTuning.dragonDeadSide),
                                             kTuning.dragonDeadHeight, kTuning.dragonDeadAhead});

    const float phase = e.startLambda;
    const float sigma = phase >= 1 ? 1 : EaseSweep(phase);
    const float height = kTuning.dragonBottom + (kTuning.dragonTop - kTuning.dragonBottom) * sigma;
    Dragon& k = p.Body({across, height, 0}).AddComponent<Dragon>();
    k.borderLeft = &borderLeft;
    k.borderRight = &borderRight;
    k.foundation = &foundation;
    k.target = &target;
    k.targetTop = &top;
    k.targetBottom = &bottom;
    k.targetDead = &dead;
    k.sigmaChangeSpeed = e.sweepSpeed;
    k.Level = kTuning.dragonTemplateLevel;
    p.Finish(k);
}

}  // namespace

void BuildEnemies(Scene& scene, GameObject& levelRoot, Spline& spline, const LevelData& level) {
    if (level.enemies.empty()) return;
    // Held back until all are made: each starts knowing its marks and its path.
    scene.Build([&] {
        // Made first, so that it ticks before any of the enemies' components.
        EnemyLookout& lookout = levelRoot.AddComponent<EnemyLookout>();
        for (const EnemyData& e : level.enemies) {
            const EnemyRow& row = EnemyRowOf(e.kind);
            const EnemyModels& models = Models(scene);
            PathFollower* follower = nullptr;
            GameObject& root = Root(scene, levelRoot, spline, row.name, e, follower);
            Placing p{scene, spline, level, e, row, models, root, *follower, lookout};
            switch (e.kind) {
                case EnemyKind::Skeleton: PlaceSkeleton(p); break;
                case EnemyKind::Orc: PlaceOrc(p); break;
                case EnemyKind::Bat: PlaceBat(p); break;
                case EnemyKind::Dragon: PlaceDragon(p); break;
            }
            // A follower that never follows has only placed its root: it need not tick.
            if (!follower->follow) follower->SetEnabled(false);
        }
    });
}

}  // namespace rw::content
