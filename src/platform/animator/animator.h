#pragma once
// A small animation state machine with procedural poses.
//
// An AnimatorController (built once by content, shared by every copy of a template)
// declares boolean and float parameters, states and transitions. A state's pose is a
// function that sets local transforms of named descendants ("bones") of the
// animator's object; a blend state mixes several poses by a float parameter. The
// Animator component holds one object's parameter values and state, fades between
// states over each transition's duration, and mixes the poses by weight: a bone
// takes the weighted sum of what the poses set for it, and its rest pose (its local
// transform when first animated) makes up whatever weight no pose claims.
//
// It evaluates in the late frame tick: parameters set by frame ticks and timed
// routines in this frame take effect in this frame, and the bones are final before
// drawing.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawn_work.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {

class Animator;
class GameObject;

// What a pose function is given: its weight in the final mix, the seconds since its
// state was entered, and setters for bones (local to their parents).
class Pose {
public:
    float weight() const { return weight_; }
    float stateWeight() const { return stateWeight_; }
    float time() const { return time_; }
    const Animator& animator() const { return *animator_; }

    void SetPosition(std::string_view bone, Vec3 local);
    void SetRotation(std::string_view bone, Quat local);
    void SetScale(std::string_view bone, Vec3 local);
    // The same from the bone's rest pose: turned by `turn` (a unit quaternion, as
    // EulerDegrees gives) after its rest rotation, moved by `offset` from its rest
    // position (one look-up of the bone, not two).
    void TurnFromRest(std::string_view bone, Quat turn);
    void ShiftFromRest(std::string_view bone, Vec3 offset);
    // The same by a bone's number from AnimatorController::BoneId: a pose that names
    // the same bones every frame finds each once per animator instead of by name.
    void TurnFromRest(int boneId, Quat turn);
    void ShiftFromRest(int boneId, Vec3 offset);
    void SetPosition(int boneId, Vec3 local);
    void SetRotation(int boneId, Quat local);
    // The same with a rotation glm::normalize has already made unit (a fixed turn made
    // once): what SetRotation would add, without normalising it again each frame.
    void SetNormalizedRotation(int boneId, Quat normalized);
    // A parameter's value by its index (AnimatorController::ParameterIndex), 0 for none.
    float parameter(int index) const;
    // The bone's local transform before any pose touched it (identity if unknown).
    Vec3 restPosition(std::string_view bone) const;
    Quat restRotation(std::string_view bone) const;
    Vec3 restScale(std::string_view bone) const;

private:
    friend class Animator;
    Animator* animator_ = nullptr;
    float weight_ = 0;
    float stateWeight_ = 0;
    float time_ = 0;
};

using PoseFunction = std::function<void(Pose&)>;

class AnimatorController {
public:
    // A test on one parameter; a transition fires when all of its conditions hold.
    struct Condition {
        enum class Test { IsTrue, IsFalse, Above, Below };
        std::string parameter;
        Test test = Test::IsTrue;
        float threshold = 0;

        static Condition If(std::string p) { return {std::move(p), Test::IsTrue, 0}; }
        static Condition IfNot(std::string p) { return {std::move(p), Test::IsFalse, 0}; }
        static Condition Above(std::string p, float v) { return {std::move(p), Test::Above, v}; }
        static Condition Below(std::string p, float v) { return {std::move(p), Test::Below, v}; }
    };

    struct BlendPoint {
        float threshold = 0;  // parameter value at which this pose has full weight
        PoseFunction pose;
    };

    // Source name for transitions that may leave whichever state is current.
    static constexpr const char* ANY_STATE = "Any State";

    // Each returns false (with one log line) for a bad or repeated name.
    bool AddBool(std::string name, bool initial = false);
    bool AddFloat(std::string name, float initial = 0);
    // The first state added is the one an animator starts in.
    bool AddState(std::string name, PoseFunction pose = {});
    // Poses mixed by a float parameter: full weight at their thresholds, linear
    // in between, clamped beyond the first and last.
    bool AddBlendState(std::string name, std::string floatParameter, std::vector<BlendPoint> points);
    // `exitTime`: seconds that must have passed in the source state first. A
    // transition from ANY_STATE never re-enters the state that is current.
    bool AddTransition(std::string from, std::string to, std::vector<Condition> when, float duration,
                       float exitTime = 0);

    int StateIndex(std::string_view name) const;
    std::size_t stateCount() const { return states_.size(); }
    int ParameterIndex(std::string_view name) const;
    // A number for the bone of that name, the same for the same name, for the Pose
    // setters that take one (made while the controller is built).
    int BoneId(std::string_view name);

private:
    friend class Animator;
    enum class Kind { Bool, Float };
    struct Parameter {
        std::string name;
        Kind kind;
        float initial;
    };
    struct State {
        std::string name;
        PoseFunction pose;
        int blendParameter = -1;
        std::vector<BlendPoint> blend;  // sorted by threshold
    };
    struct CompiledCondition {
        int parameter;
        Condition::Test test;
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<CompiledCondition> when;
        float duration;
        float exitTime;
    };
    bool NameFree(const std::string& name, const char* what) const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::string> boneNames_;  // by BoneId
    unsigned shape_ = 0;  // counts the parameters and states added: an animator bound before is bound again
};

class Animator : public DrawnWork {
public:
    std::shared_ptr<const AnimatorController> controller;

    // Unknown names (or a name of the other kind) are ignored, with one warning per
    // name; reads of them give false or 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // The same by the parameter's index (AnimatorController::ParameterIndex), for a value
    // set every frame: no names compared.
    void SetFloat(int index, float value);
    float GetFloat(std::string_view name) const;

    // The state being entered or played (empty before a controller is set).
    const std::string& currentState() const;
    float timeInState() const;
    bool inTransition() const { return fading_; }
    float StateWeight(std::string_view state) const;
    // Jumps to a state at once, without a fade.
    void Play(std::string_view state);

    // Poses every n-th frame only, with the time of the frames between (1: every frame).
    // For characters far from the camera, whose motion is a few pixels.
    int poseEvery = 1;
    // Nothing but drawing reads the bones (no collider, socket or script hangs on
    // them): the pose is worked out when the scene is next drawn (BeforeDraw), from
    // the state of its last step, and not at all while nothing draws. What a pose
    // reads besides its animator (a body's speed) it reads then: in the same frame
    // for a game that draws each one.
    bool poseWhenDrawn = false;
    void BeforeDraw() override;

    void LateTick() override;
    // One step of `dt` seconds: fades, transitions, then poses.
    void Evaluate(float dt);

private:
    friend class Pose;
    enum Channel : unsigned { kPosition = 1, kRotation = 2, kScale = 4 };
    struct Bone {
        std::string name;
        Ref<GameObject> object;  // empty when no descendant has the name
        Vec3 restPosition{0}, restScale{1};
        Quat restRotation = kIdentity;
        // This frame's weighted sums, per channel.
        Vec3 position{0}, scale{0};
        Vec4 rotation{0};
        float positionWeight = 0, rotationWeight = 0, scaleWeight = 0;
        unsigned touched = 0, touchedBefore = 0;  // Channel bits
    };
    // Inline: every animator asks this each frame, and the answer is nearly always yes.
    bool Bound() const {
        const AnimatorController* c = controller.get();
        return c && bound_ == c && boundShape_ == c->shape_;
    }
    bool Bind() { return Bound() || Rebind(); }  // false without a controller
    bool Rebind();
    int Param(std::string_view name, bool wantFloat) const;
    void Store(std::size_t parameter, float value);  // and notes whether it changed
    void Enter(int state, float duration);
    void Step(float dt);  // what Evaluate does
    void Fade(float dt);
    void TakeTransition();  // the first whose source, exit time and conditions hold, if any
    bool Holds(const AnimatorController::Transition& t) const;
    void RunPoses();
    void CallPose(const PoseFunction& pose, float weight, float stateWeight, float time);
    Bone* FindBone(std::string_view name);
    Bone* BoneById(int id);  // null for a number the controller did not give
    Bone* FirstBoneById(int id);  // its first look-up, by name
    // A pose's share of a bone's channel, by the pose's weight.
    static void AddPosition(Bone& b, Vec3 local, float weight);
    static void AddRotation(Bone& b, Quat local, float weight, bool unit = false);
    void WarnOnce(std::string_view key, const std::string& line) const;

    const AnimatorController* bound_ = nullptr;
    unsigned boundShape_ = 0;  // its shape_ when bound
    std::vector<float> values_;  // parameters; booleans as 0 or 1
    std::vector<float> weights_, startWeights_, times_;
    int current_ = 0;
    bool fading_ = false;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    mutable std::set<std::string, std::less<>> warned_;
    std::vector<Bone> bones_;
    std::map<std::string, std::size_t, std::less<>> boneIndex_;
    std::size_t lastBone_ = 0;  // the bone FindBone found last
    std::vector<int> boneOfId_;  // index in bones_ by the bound controller's BoneId, -1 until asked
    // The transitions out of this state were last all found wanting, and no parameter
    // has changed since: none fires before the state's time reaches quietUntil_ (-1: look).
    int quietState_ = -1;
    float quietUntil_ = 0;
    std::size_t quietTransitions_ = 0;  // how many the controller had then
    bool posePending_ = false;
    int framesUnposed_ = 0;
    float timeUnposed_ = 0;
};

// The setters by number run for each bone of each pose every frame: inline.

inline Animator::Bone* Animator::BoneById(int id) {
    // Every frame after the first: one look in a table.
    if (id >= 0 && static_cast<std::size_t>(id) < boneOfId_.size())
        if (const int at = boneOfId_[static_cast<std::size_t>(id)]; at >= 0) return &bones_[static_cast<std::size_t>(at)];
    return FirstBoneById(id);
}

inline void Animator::AddPosition(Bone& b, Vec3 local, float weight) {
    b.position += local * weight;
    b.positionWeight += weight;
    b.touched |= Animator::kPosition;
}

inline void Animator::AddRotation(Bone& b, Quat local, float weight, bool unit) {
    // Same hemisphere as the rest rotation, so the weighted sum does not cancel out.
    Quat q = unit ? local : glm::normalize(local);
    if (glm::dot(q, b.restRotation) < 0) q = -q;
    b.rotation += Vec4(q.x, q.y, q.z, q.w) * weight;
    b.rotationWeight += weight;
    b.touched |= Animator::kRotation;
}

inline void Pose::ShiftFromRest(int boneId, Vec3 offset) {
    if (Animator::Bone* b = animator_->BoneById(boneId)) Animator::AddPosition(*b, b->restPosition + offset, weight_);
}

inline void Pose::TurnFromRest(int boneId, Quat turn) {
    if (Animator::Bone* b = animator_->BoneById(boneId)) Animator::AddRotation(*b, b->restRotation * turn, weight_, true);
}

inline void Pose::SetPosition(int boneId, Vec3 local) {
    if (Animator::Bone* b = animator_->BoneById(boneId)) Animator::AddPosition(*b, local, weight_);
}

inline void Pose::SetRotation(int boneId, Quat local) {
    if (Animator::Bone* b = animator_->BoneById(boneId)) Animator::AddRotation(*b, local, weight_);
}

inline void Pose::SetNormalizedRotation(int boneId, Quat normalized) {
    if (Animator::Bone* b = animator_->BoneById(boneId)) Animator::AddRotation(*b, normalized, weight_, true);
}

}  // namespace rw
