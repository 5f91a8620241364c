/*
 * Runs a pose-based state machine in two halves. The controller's methods check names and kinds as
 * content declares them and turn them into indices, so the animator can work on flat arrays that
 * run parallel to the controller's lists. A step binds if needed, advances state times, moves the
 * fade on, looks for one transition, and then poses or leaves that to the next draw. Pose
 * functions add weighted shares to per-bone sums, which are written to the objects and cleared
 * once all poses have run.
 */
#include "platform/animator/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

namespace rw {

namespace {
// Gives currentState() something lasting to return a reference to when there is no state.
const std::string kNoState;
}

// ---- controller ----

int AnimatorController::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Numbers are positions in an append-only list, so one handed out keeps its meaning. Adding a name
// does not change shape_; FirstBoneById lengthens a bound animator's table instead of rebinding
// it.
int AnimatorController::BoneId(std::string_view name) {
    for (std::size_t i = 0; i < boneNames_.size(); ++i)
        if (boneNames_[i] == name) return static_cast<int>(i);
    boneNames_.emplace_back(name);
    return static_cast<int>(boneNames_.size() - 1);
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The word in what goes into the log line and also picks the list to search, so a state and a
// parameter may share a name. ANY_STATE is reserved because AddTransition reads it as a wildcard
// source.
bool AnimatorController::NameFree(const std::string& name, const char* what) const {
    if (name.empty() || name == ANY_STATE) {
        log::Error(std::string("animator: a ") + what + " needs a name other than \"\" and \"" + ANY_STATE + "\"");
        return false;
    }
    bool taken = std::string_view(what) == "state" ? StateIndex(name) >= 0 : ParameterIndex(name) >= 0;
    if (taken) {
        log::Error(std::string("animator: ") + what + " \"" + name + "\" is declared twice");
        return false;
    }
    return true;
}

bool AnimatorController::AddBool(std::string name, bool initial) {
    if (!NameFree(name, "parameter")) return false;
    parameters_.push_back({std::move(name), Kind::Bool, initial ? 1.0f : 0.0f});
    // A changed count makes Bound() false for animators already using this controller; their next
    // Bind() resizes their arrays and puts them back to initial values and the first state.
    ++shape_;
    return true;
}

bool AnimatorController::AddFloat(std::string name, float initial) {
    if (!NameFree(name, "parameter")) return false;
    parameters_.push_back({std::move(name), Kind::Float, initial});
    ++shape_;
    return true;
}

bool AnimatorController::AddState(std::string name, PoseFunction pose) {
    if (!NameFree(name, "state")) return false;
    states_.push_back(State{std::move(name), std::move(pose), -1, {}});
    ++shape_;
    return true;
}

bool AnimatorController::AddBlendState(std::string name, std::string floatParameter, std::vector<BlendPoint> points) {
    if (!NameFree(name, "state")) return false;
    int p = ParameterIndex(floatParameter);
    if (p < 0 || parameters_[static_cast<std::size_t>(p)].kind != Kind::Float) {
        log::Error("animator: blend state \"" + name + "\" needs a float parameter, \"" + floatParameter +
                   "\" is not one");
        return false;
    }
    if (points.empty()) {
        log::Error("animator: blend state \"" + name + "\" has no poses");
        return false;
    }
    // RunPoses searches for neighbouring thresholds and relies on ascending order. Points with
    // equal thresholds keep the order they were given in.
    std::stable_sort(points.begin(), points.end(),
                     [](const BlendPoint& a, const BlendPoint& b) { return a.threshold < b.threshold; });
    // A parameter index of 0 or more marks a blend state; its single pose stays empty and is not
    // used.
    states_.push_back(State{std::move(name), {}, p, std::move(points)});
    ++shape_;
    return true;
}

bool AnimatorController::AddTransition(std::string from, std::string to, std::vector<Condition> when, float duration,
                                       float exitTime) {
    const std::string what = "animator: transition \"" + from + "\" -> \"" + to + "\"";
    int f = from == ANY_STATE ? -1 : StateIndex(from);
    int t = StateIndex(to);
    if ((f < 0 && from != ANY_STATE) || t < 0) {
        log::Error(what + " names an unknown state");
        return false;
    }
    // Written as negated comparisons so that NaN is refused along with negative numbers.
    if (!(duration >= 0) || !(exitTime >= 0)) {
        log::Error(what + ": duration and exit time must be 0 or more");
        return false;
    }
    Transition tr{f, t, {}, duration, exitTime};
    for (const Condition& c : when) {
        int p = ParameterIndex(c.parameter);
        if (p < 0) {
            log::Error(what + " tests unknown parameter \"" + c.parameter + "\"");
            return false;
        }
        bool isBool = parameters_[static_cast<std::size_t>(p)].kind == Kind::Bool;
        bool boolTest = c.test == AnimatorController::Condition::Test::IsTrue || c.test == AnimatorController::Condition::Test::IsFalse;
        if (isBool != boolTest) {
            log::Error(what + " tests \"" + c.parameter + "\" as the wrong kind of parameter");
            return false;
        }
        tr.when.push_back({p, c.test, c.threshold});
    }
    // Transitions do not change shape_, so adding one leaves bound animators in their current
    // state. Step notices the new count through quietTransitions_.
    transitions_.push_back(std::move(tr));
    return true;
}

// ---- parameters ----

bool Animator::Rebind() {
    // Starts the animator afresh: parameters at their initial values, the first state at full
    // weight, no fade. bones_ is kept, so rest poses captured earlier survive a change of
    // controller, but the number table is cleared because numbers belong to one controller.
    const AnimatorController* c = controller.get();
    bound_ = c;
    if (!c) return false;
    values_.clear();
    for (auto& p : c->parameters_) values_.push_back(p.initial);
    const std::size_t n = c->states_.size();
    weights_.assign(n, 0.0f);
    startWeights_.assign(n, 0.0f);
    times_.assign(n, 0.0f);
    if (n > 0) weights_[0] = 1;
    boneOfId_.assign(c->boneNames_.size(), -1);
    boundShape_ = c->shape_;
    current_ = 0;
    fading_ = false;
    quietState_ = -1;
    return true;
}

// The set is mutable so that const readers such as GetBool can warn too. It is not cleared on a
// rebind.
void Animator::WarnOnce(std::string_view key, const std::string& line) const {
    if (warned_.contains(key)) return;
    warned_.emplace(key);
    log::Warning(line);
}

// A parameter of the other kind counts as missing, so callers only need to test for -1.
int Animator::Param(std::string_view name, bool wantFloat) const {
    const AnimatorController* c = controller.get();
    int p = c ? c->ParameterIndex(name) : -1;
    if (p >= 0 && (c->parameters_[static_cast<std::size_t>(p)].kind == AnimatorController::Kind::Float) == wantFloat)
        return p;
    WarnOnce(name, "animator on \"" + gameObject().name() + "\" has no " + (wantFloat ? "float" : "boolean") +
                       " parameter \"" + std::string(name) + "\"");
    return -1;
}

// Every parameter write after binding has to come through here, or a transition could stay asleep
// after its condition became true.
void Animator::Store(std::size_t parameter, float value) {
    // The same bits again (a blend set every frame that holds still) change no
    // condition: the transitions stay as quiet as they were.
    float& v = values_[parameter];
    if (std::memcmp(&v, &value, sizeof v) != 0) quietState_ = -1;  // the browser's library has no bit_cast
    v = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!Bind()) return;
    if (int p = Param(name, false); p >= 0) Store(static_cast<std::size_t>(p), value ? 1.0f : 0.0f);
}

void Animator::SetFloat(std::string_view name, float value) {
    if (!Bind()) return;
    if (int p = Param(name, true); p >= 0) Store(static_cast<std::size_t>(p), value);
}

void Animator::SetFloat(int index, float value) {
    if (!Bind()) return;
    const auto i = static_cast<std::size_t>(index);
    // The sign is tested before the cast value is trusted, since a negative index turns into a
    // huge unsigned one.
    if (index >= 0 && i < values_.size()) {
        const AnimatorController::Parameter& p = bound_->parameters_[i];
        if (p.kind == AnimatorController::Kind::Float) {
            Store(i, value);
            return;
        }
        Param(p.name, true);  // its one warning, as by name
        return;
    }
    WarnOnce("float #" + std::to_string(index), "animator on \"" + gameObject().name() + "\" has no float parameter number " +
                                                    std::to_string(index));
}

// Being const, this cannot bind. Until the animator is bound to the controller's present shape it
// reports the declared initial value, which is what Rebind would load.
bool Animator::GetBool(std::string_view name) const {
    int p = Param(name, false);
    if (p < 0) return false;
    auto i = static_cast<std::size_t>(p);
    return (Bound() ? values_[i] : controller->parameters_[i].initial) != 0;
}

float Animator::GetFloat(std::string_view name) const {
    int p = Param(name, true);
    if (p < 0) return 0;
    auto i = static_cast<std::size_t>(p);
    return Bound() ? values_[i] : controller->parameters_[i].initial;
}

// ---- states ----

const std::string& Animator::currentState() const {
    const AnimatorController* c = controller.get();
    if (!c || c->states_.empty()) return kNoState;
    // An unbound animator reports state 0, the one Rebind would start in.
    return c->states_[Bound() ? static_cast<std::size_t>(current_) : 0].name;
}

float Animator::timeInState() const {
    return Bound() && !times_.empty() ? times_[static_cast<std::size_t>(current_)] : 0;
}

float Animator::StateWeight(std::string_view state) const {
    const AnimatorController* c = controller.get();
    int s = c ? c->StateIndex(state) : -1;
    if (s < 0) return 0;
    if (!Bound()) return s == 0 ? 1 : 0;
    return weights_[static_cast<std::size_t>(s)];
}

// Playing the current state restarts its time. The quiet note need not be dropped, because it
// stores an exit time to compare with and not a time remaining.
void Animator::Play(std::string_view state) {
    if (!Bind()) return;
    int s = bound_->StateIndex(state);
    if (s < 0) {
        WarnOnce(state, "animator on \"" + gameObject().name() + "\" has no state \"" + std::string(state) + "\"");
        return;
    }
    Enter(s, 0);
}

void Animator::Enter(int state, float duration) {
    // The fade starts from the mix showing now, even in the middle of another fade. With A at 0.3
    // and B at 0.7 when C is entered, halfway through they stand at 0.15, 0.35 and 0.5.
    startWeights_ = weights_;
    current_ = state;
    times_[static_cast<std::size_t>(state)] = 0;
    if (duration > 0) {
        fading_ = true;
        fadeElapsed_ = 0;
        fadeDuration_ = duration;
    } else {
        // A zero duration must end here, since Fade divides by fadeDuration_.
        fading_ = false;
        std::fill(weights_.begin(), weights_.end(), 0.0f);
        weights_[static_cast<std::size_t>(state)] = 1;
    }
}

// An empty condition list holds, leaving the exit time alone to decide. The negated comparisons
// make a NaN parameter fail both Above and Below.
bool Animator::Holds(const AnimatorController::Transition& t) const {
    for (const auto& c : t.when) {
        float v = values_[static_cast<std::size_t>(c.parameter)];
        switch (c.test) {
            case AnimatorController::Condition::Test::IsTrue: if (v == 0) return false; break;
            case AnimatorController::Condition::Test::IsFalse: if (v != 0) return false; break;
            case AnimatorController::Condition::Test::Above: if (!(v > c.threshold)) return false; break;
            case AnimatorController::Condition::Test::Below: if (!(v < c.threshold)) return false; break;
        }
    }
    return true;
}

// Skipped frames still add their time: with poseEvery at 3 and frames of 0.02 s, two do nothing
// and the third steps by 0.06 s. Values of 1 or less step every frame.
void Animator::LateTick() {
    timeUnposed_ += time().deltaTime;
    if (++framesUnposed_ < poseEvery) return;
    const float dt = timeUnposed_;
    framesUnposed_ = 0;
    timeUnposed_ = 0;
    Step(dt);
}

// Leaves the frame and time counts of LateTick alone, so time gathered there is still applied by
// its next step.
void Animator::Evaluate(float dt) { Step(dt); }

// Every animator, every frame: what most frames do is inline, the rest out of line.
inline void Animator::Step(float dt) {
    // A controller without states ends here, so current_ is a valid index for everything below.
    if (!Bind() || weights_.empty()) return;
    const std::size_t n = weights_.size();
    const auto cur = static_cast<std::size_t>(current_);
    const float* const weights = weights_.data();
    float* const times = times_.data();
    // Time runs on in every state still showing, so a fading pose keeps moving.
    for (std::size_t i = 0; i < n; ++i)
        if (weights[i] > 0 || i == cur) times[i] += dt;
    // The fade moves before transitions are looked at, so a fade begun in this step first advances
    // in the next one and does not swallow this step's time.
    if (fading_) Fade(dt);
    // At most one transition a frame. Most frames none fires and the flags are as they
    // were: then none can until the state's time reaches the exit time of one whose
    // conditions hold.
    if (quietState_ != current_ || !(times[cur] < quietUntil_) || quietTransitions_ != bound_->transitions_.size())
        TakeTransition();
    // Several steps before one draw leave a single pose to work out, from the latest state.
    if (poseWhenDrawn)
        posePending_ = true;
    else
        RunPoses();
}

// Old weights shrink by 1 - f and the current state gains f, so a total of 1 stays 1. For a 0.2 s
// fade from A to B, 0.05 s gives f = 0.25: A has 0.75 and B 0.25.
void Animator::Fade(float dt) {
    const std::size_t n = weights_.size();
    const auto cur = static_cast<std::size_t>(current_);
    fadeElapsed_ += dt;
    float f = std::min(1.0f, fadeElapsed_ / fadeDuration_);
    // Sets exact weights at the end, so no trace of an old state keeps its pose running.
    if (f >= 1) {
        fading_ = false;
        std::fill(weights_.begin(), weights_.end(), 0.0f);
        weights_[cur] = 1;
    } else {
        for (std::size_t i = 0; i < n; ++i) weights_[i] = startWeights_[i] * (1 - f) + (i == cur ? f : 0);
    }
}

void Animator::TakeTransition() {
    // The one entered starts its fade from here.
    const auto& transitions = bound_->transitions_;
    const float time = times_[static_cast<std::size_t>(current_)];
    // Noted as quiet in advance; the loop then lowers quietUntil_ or, if a transition fires,
    // withdraws the note. If no conditions hold it stays at infinity, and only a parameter change,
    // another state or an added transition causes a new look.
    quietState_ = current_;
    quietUntil_ = std::numeric_limits<float>::infinity();
    quietTransitions_ = transitions.size();
    for (const auto& t : transitions) {
        // An any-state transition skips its own target, or it would restart that state for as long
        // as its conditions held. A transition that names its source may lead back to the same
        // state.
        bool from = t.from == current_ || (t.from < 0 && t.to != current_);
        if (!from || !Holds(t)) continue;
        // The first match in order of declaration wins, so that order is the priority.
        if (time >= t.exitTime) {
            Enter(t.to, t.duration);
            // The list was not searched to its end, so the note is incomplete. A state that leads
            // to itself would otherwise match it.
            quietState_ = -1;
            return;
        }
        // Conditions hold but it is too early. At time 0.3 with exit times 0.8 and 1.2 waiting,
        // the next look comes at 0.8.
        quietUntil_ = std::min(quietUntil_, t.exitTime);
    }
}

void Animator::BeforeDraw() {
    if (!posePending_) return;
    posePending_ = false;
    if (Bound()) RunPoses();  // a controller swapped since is posed by its first step
}

// ---- poses ----

Animator::Bone* Animator::FindBone(std::string_view name) {
    // Poses ask for their bones in the same order every frame, often twice in a row (its
    // rest pose, then the pose): the last one asked for, or the one after it, is
    // nearly always the one.
    if (!bones_.empty()) {
        if (bones_[lastBone_].name == name) return &bones_[lastBone_];
        const std::size_t next = lastBone_ + 1 < bones_.size() ? lastBone_ + 1 : 0;
        if (bones_[next].name == name) {
            lastBone_ = next;
            return &bones_[next];
        }
    }
    // Bones are indexed by position and not by pointer, because bones_ may move its contents as it
    // grows.
    if (auto it = boneIndex_.find(name); it != boneIndex_.end()) {
        lastBone_ = it->second;
        return &bones_[it->second];
    }
    Bone b;
    b.name = std::string(name);
    // The rest pose is whatever local transform the object has at this first request, so a bone
    // moved by other code beforehand rests in that moved place.
    if (GameObject* o = gameObject().FindDescendant(name)) {
        b.object = Ref<GameObject>(o);
        b.restPosition = o->localPosition();
        b.restRotation = o->localRotation();
        b.restScale = o->localScale();
    } else {
        // The bone is stored even without an object: poses can add to it harmlessly, and later
        // requests do not search the hierarchy again.
        WarnOnce("bone:" + b.name,
                 "animator on \"" + gameObject().name() + "\": no child object named \"" + b.name + "\" to pose");
    }
    boneIndex_.emplace(b.name, bones_.size());
    bones_.push_back(std::move(b));
    lastBone_ = bones_.size() - 1;
    // Never null, but the pointer lasts only until another new bone is added; callers use it at
    // once.
    return &bones_.back();
}

Animator::Bone* Animator::FirstBoneById(int id) {
    // A number given after this animator was bound still names its bone.
    if (bound_ && bound_->boneNames_.size() > boneOfId_.size()) boneOfId_.resize(bound_->boneNames_.size(), -1);
    if (id < 0 || static_cast<std::size_t>(id) >= boneOfId_.size()) {
        WarnOnce("bone id", "animator on \"" + gameObject().name() + "\": a pose names a bone its controller does not know");
        return nullptr;
    }
    FindBone(bound_->boneNames_[static_cast<std::size_t>(id)]);
    // FindBone leaves lastBone_ at the bone it returned on every path, which gives the index to
    // remember. From now on BoneById answers from the table.
    boneOfId_[static_cast<std::size_t>(id)] = static_cast<int>(lastBone_);
    return &bones_[lastBone_];
}

void Animator::CallPose(const PoseFunction& pose, float weight, float stateWeight, float time) {
    // A state without a pose claims no weight on any bone, so the rest pose fills its share.
    if (!pose || weight <= 0) return;
    Pose p;
    p.animator_ = this;
    p.weight_ = weight;
    p.stateWeight_ = stateWeight;
    p.time_ = time;
    pose(p);
}

// Runs each showing state's poses, then writes the mixed result to the bones. Pose functions only
// add to the sums, so their order does not decide which one wins.
void Animator::RunPoses() {
    for (std::size_t i = 0; i < weights_.size(); ++i) {
        const float w = weights_[i];
        if (w <= 0) continue;
        const auto& st = bound_->states_[i];
        if (st.blendParameter < 0) {
            CallPose(st.pose, w, w, times_[i]);
            continue;
        }
        const auto& pts = st.blend;
        const float v = values_[static_cast<std::size_t>(st.blendParameter)];
        // The negated comparison also sends a NaN parameter to the first pose, keeping it out of
        // the search below.
        if (pts.size() == 1 || !(v > pts.front().threshold)) {
            CallPose(pts.front().pose, w, w, times_[i]);
        } else if (v >= pts.back().threshold) {
            CallPose(pts.back().pose, w, w, times_[i]);
        } else {
            // The value now lies strictly between the first and last thresholds, so the search
            // stops before running off the end. With thresholds 0, 2 and 6 and a value of 3, k is
            // 1 and f is 0.25: the middle pose gets 0.75 of the state's weight, the last 0.25.
            std::size_t k = 0;
            while (!(v < pts[k + 1].threshold)) ++k;
            // The divisor is above zero even when points share a threshold, because the search
            // ends with pts[k] at or below the value and pts[k + 1] above it.
            const float f = (v - pts[k].threshold) / (pts[k + 1].threshold - pts[k].threshold);
            CallPose(pts[k].pose, w * (1 - f), w, times_[i]);
            CallPose(pts[k + 1].pose, w * f, w, times_[i]);
        }
    }

    // Mix: weighted sums, topped up with the rest pose to a whole weight. A channel
    // that no pose set this frame but did last frame goes back to rest once and is
    // then left to whatever else moves it.
    for (Bone& b : bones_) {
        GameObject* o = b.object.get();
        const unsigned now = b.touched, before = b.touchedBefore;
        if (o) {
            if (now & kPosition) {
                float w = b.positionWeight;
                // A pose asking for 2 at weight 0.75 over a rest of 1 gives 1.5 + 0.25 = 1.75.
                // Weights can add up to more than 1, as when a pose sets a bone twice, and
                // dividing then gives the average.
                o->SetLocalPosition(w >= 1 ? b.position / w : b.position + b.restPosition * (1 - w));
            } else if (before & kPosition) {
                o->SetLocalPosition(b.restPosition);
            }
            if (now & kRotation) {
                float w = b.rotationWeight;
                // The sums are kept as x, y, z, w, while the Quat constructor takes w first.
                Vec4 rest(b.restRotation.x, b.restRotation.y, b.restRotation.z, b.restRotation.w);
                // No division by the weight here: scaling a quaternion's four parts alike does not
                // change the rotation it stands for.
                Vec4 q = w >= 1 ? b.rotation : b.rotation + rest * (1 - w);
                o->SetLocalRotation(Quat(q.w, q.x, q.y, q.z));
            } else if (before & kRotation) {
                o->SetLocalRotation(b.restRotation);
            }
            if (now & kScale) {
                float w = b.scaleWeight;
                o->SetLocalScale(w >= 1 ? b.scale / w : b.scale + b.restScale * (1 - w));
            } else if (before & kScale) {
                o->SetLocalScale(b.restScale);
            }
        }
        // Cleared even for a bone whose object is gone, so the sums start from zero next time.
        b.touchedBefore = now;
        b.touched = 0;
        b.position = b.scale = Vec3(0);
        b.rotation = Vec4(0);
        b.positionWeight = b.rotationWeight = b.scaleWeight = 0;
    }
}

void Pose::SetPosition(std::string_view bone, Vec3 local) {
    // Look-up by name always yields a bone, so there is no null check; the setters by number need
    // one.
    Animator::AddPosition(*animator_->FindBone(bone), local, weight_);
}

void Pose::SetRotation(std::string_view bone, Quat local) {
    Animator::AddRotation(*animator_->FindBone(bone), local, weight_);
}

void Pose::ShiftFromRest(std::string_view bone, Vec3 offset) {
    Animator::Bone& b = *animator_->FindBone(bone);
    Animator::AddPosition(b, b.restPosition + offset, weight_);
}

void Pose::TurnFromRest(std::string_view bone, Quat turn) {
    Animator::Bone& b = *animator_->FindBone(bone);
    // Both unit quaternions (the rest from a set rotation, the turn from the caller's
    // angles), so their product is one: the mix is normalised when it is set.
    Animator::AddRotation(b, b.restRotation * turn, weight_, true);
}

float Pose::parameter(int index) const {
    const auto& v = animator_->values_;
    // Booleans read as 0 or 1 here, since both kinds share one array.
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? v[static_cast<std::size_t>(index)] : 0;
}

void Pose::SetScale(std::string_view bone, Vec3 local) {
    auto* b = animator_->FindBone(bone);
    b->scale += local * weight_;
    b->scaleWeight += weight_;
    b->touched |= Animator::kScale;
}

// Asking for a rest value registers the bone if it is new, which captures its rest pose, but does
// not mark it as touched, so the mix leaves it alone.
Vec3 Pose::restPosition(std::string_view bone) const {
    const auto* b = animator_->FindBone(bone);
    return b ? b->restPosition : Vec3(0);
}

Quat Pose::restRotation(std::string_view bone) const {
    const auto* b = animator_->FindBone(bone);
    return b ? b->restRotation : kIdentity;
}

Vec3 Pose::restScale(std::string_view bone) const {
    const auto* b = animator_->FindBone(bone);
    return b ? b->restScale : Vec3(1);
}

}  // namespace rw
