#include "platform/scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/log.h"
#include "platform/runtime.h"

namespace rw {

Scene::Scene(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {}

Scene::~Scene() {
    Clear();
    systems_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.emplace_back(new GameObject(*this, std::move(name)));
    GameObject& o = *objects_.back();
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return o;
}

void Scene::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Creation callbacks may build more; those join this same pass.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) pendingAwake_[i]->held_ = false;
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        c->held_ = false;
        Awaken(*c);
    }
    pendingAwake_.clear();
}

void Scene::Register(Component& c) {
    components_.push_back(&c);
    ++componentsVersion_;
    if (buildDepth_ > 0) {
        c.held_ = true;
        pendingAwake_.push_back(&c);
    } else {
        Awaken(c);
    }
}

void Scene::Awaken(Component& c) {
    if (c.held_ || c.destroyQueued_ || !c.object_->activeInHierarchy_) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    if (c.enabled_ && !c.live_ && c.object_->activeInHierarchy_) SetLive(c, true);
}

void Scene::SetLive(Component& c, bool live) {
    c.live_ = live;
    ++liveVersion_;
    if (live) {
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
        c.OnEnable();
    } else {
        c.OnDisable();
    }
}

void Scene::ObjectActivityChanged(GameObject& o, bool nowActive) {
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (nowActive)
            Awaken(c);
        else if (c.live_)
            SetLive(c, false);
    }
    if (!nowActive) StopRoutines(o);
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    pendingDestroy_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    pendingComponentDestroy_.push_back(&component);
}

GameObject* Scene::Find(std::string_view n, bool includeInactive) const {
    for (auto& o : objects_)
        if (o->name_ == n && (includeInactive || o->activeInHierarchy_)) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

void Scene::RunFirstRuns() {
    // Objects made by a first run get theirs in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        c->startQueued_ = false;
        if (c->destroyQueued_ || c->started_) continue;
        if (!c->live_) continue;  // queued again when it is next enabled
        c->started_ = true;
        ++liveVersion_;
        c->OnFirstRun();
    }
    pendingStart_.clear();
}

// Components appended during a pass are not called in it: they have not had their
// first run yet, which comes at the start of the next frame. Each pass walks a list
// of the components that use its callback, made again when components join or leave
// or when one turns out to leave the callback empty; and it walks only the live ones
// of those until a component wakes or sleeps, when it goes on in the whole list.
template <class F>
void Scene::RunEach(CallList& list, unsigned char skip, F call) {
    if (list.version != componentsVersion_ || list.stale) {
        list.items.clear();
        for (Component* c : components_)
            if (!(c->skips_ & skip)) list.items.push_back(c);
        list.version = componentsVersion_;
        list.stale = false;
        list.liveVersion = ~std::uint64_t{0};
    }
    if (list.liveVersion != liveVersion_) {
        list.liveAt.clear();
        for (std::size_t i = 0; i < list.items.size(); ++i)
            if (list.items[i]->started_ && list.items[i]->live_) list.liveAt.push_back(i);
        list.liveVersion = liveVersion_;
    }
    auto callOne = [&](Component* c) {
        call(*c);
        if (c->skips_ & skip) list.stale = true;
    };
    const std::uint64_t seen = liveVersion_;
    for (std::size_t at : list.liveAt) {
        // Live and started when the list was made, and nothing has woken or slept since.
        callOne(list.items[at]);
        if (liveVersion_ == seen) continue;
        // One that sleeps here may be woken by a later one: the rest of the pass reads
        // every candidate's flags.
        for (std::size_t i = at + 1; i < list.items.size(); ++i)
            if (list.items[i]->started_ && list.items[i]->live_) callOne(list.items[i]);
        return;
    }
}

void Scene::RunPhysicsStepCallbacks() {
    RunEach(physicsSteppers_, Component::kSkipsPhysicsStep, [](Component& c) { c.PhysicsStep(); });
}
void Scene::RunTicks() {
    RunEach(tickers_, Component::kSkipsTick, [](Component& c) { c.Tick(); });
}
void Scene::RunLateTicks() {
    RunEach(lateTickers_, Component::kSkipsLateTick, [](Component& c) { c.LateTick(); });
}

void Scene::StepSystemsFixed(float dt) {
    for (auto& s : systems_) s->FixedStep(dt);
}

void Scene::AnimateSystems(float dt) {
    for (auto& s : systems_) s->Animate(dt);
}

void Scene::BroadcastPause(bool paused) {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->live_) components_[i]->OnPause(paused);
}

void Scene::BroadcastFocus(bool focused) {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->live_) components_[i]->OnFocus(focused);
}

void Scene::BroadcastQuit() {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->live_) components_[i]->OnQuit();
}

// ---- routines ----

void Scene::StartRoutine(Component& owner, Routine routine) {
    if (routine.Done()) return;
    if (!owner.object_->activeInHierarchy_ || owner.destroyQueued_) {
        log::Warning("routine not started: object \"" + owner.object_->name_ + "\" is inactive");
        return;
    }
    routine.Resume();
    if (routine.Done()) return;
    Schedule(RunningRoutine{std::move(routine), &owner, owner.lifetime_.Watch()});
}

void Scene::Schedule(RunningRoutine&& r) {
    const Time& t = runtime_->time();
    r.readyFrame = t.frameCount + 1;
    r.wakeTime = r.routine.Promise().wait == Routine::promise_type::Wait::Seconds
                     ? t.time + r.routine.Promise().seconds
                     : t.time;
    (routinePass_ ? startedDuringPass_ : routines_).push_back(std::move(r));
}

void Scene::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.owner = nullptr;
    for (auto& r : startedDuringPass_)
        if (r.owner == &owner) r.owner = nullptr;
    if (!routinePass_) std::erase_if(routines_, [](const RunningRoutine& r) { return !r.owner; });
}

void Scene::StopRoutines(const GameObject& object) {
    for (auto& c : object.components_) StopRoutines(*c);
}

void Scene::RunRoutines() {
    const Time& t = runtime_->time();
    routinePass_ = true;
    struct PassEnd {
        Scene& s;
        ~PassEnd() {
            s.routinePass_ = false;
            std::erase_if(s.routines_, [](const RunningRoutine& r) { return !r.owner; });
            for (auto& r : s.startedDuringPass_)
                if (r.owner) s.routines_.push_back(std::move(r));
            s.startedDuringPass_.clear();
        }
    } end{*this};
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (!r.owner || r.ownerAlive.expired()) {
            r.owner = nullptr;
            continue;
        }
        if (t.frameCount < r.readyFrame || t.time < r.wakeTime) continue;
        routines_[i].routine.Resume();
        RunningRoutine& after = routines_[i];
        if (after.routine.Done() || !after.owner) {
            after.owner = nullptr;
            continue;
        }
        after.readyFrame = t.frameCount + 1;
        after.wakeTime = after.routine.Promise().wait == Routine::promise_type::Wait::Seconds
                             ? t.time + after.routine.Promise().seconds
                             : t.time;
    }
}

// ---- end of frame ----

void Scene::EndFrame() {
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // Gather whole subtrees, parents before children.
        std::vector<GameObject*> doomed;
        std::unordered_set<GameObject*> seen;
        auto roots = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto* root : roots) {
            std::vector<GameObject*> stack{root};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!seen.insert(o).second) continue;
                o->destroyed_ = true;
                doomed.push_back(o);
                for (auto* ch : o->children_) stack.push_back(ch);
            }
        }
        std::vector<Component*> doomedComponents = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto* o : doomed)
            for (auto& c : o->components_) doomedComponents.push_back(c.get());

        // Disable callbacks first (they may still look things up), then cut links.
        for (auto* c : doomedComponents) {
            c->destroyQueued_ = true;
            if (c->live_) SetLive(*c, false);
        }
        std::unordered_set<Component*> goneComponents(doomedComponents.begin(), doomedComponents.end());
        for (auto& r : routines_)
            if (r.owner && goneComponents.contains(r.owner)) r.owner = nullptr;
        std::erase_if(routines_, [](const RunningRoutine& r) { return !r.owner; });
        std::erase_if(components_, [&](Component* c) { return goneComponents.contains(c); });
        ++componentsVersion_;
        std::erase_if(pendingStart_, [&](Component* c) { return goneComponents.contains(c); });
        std::erase_if(pendingAwake_, [&](Component* c) { return goneComponents.contains(c); });
        for (auto* c : doomedComponents) c->lifetime_.End();
        for (auto* o : doomed) o->lifetime_.End();

        // Components destroyed on their own leave their objects now.
        for (auto* c : doomedComponents) {
            GameObject* o = c->object_;
            if (seen.contains(o)) continue;
            std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (auto* o : doomed)
            if (o->parent_ && !seen.contains(o->parent_)) std::erase(o->parent_->children_, o);
        std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return seen.contains(o.get()); });
    }
    for (auto& s : systems_) s->EndOfFrame();
}

void Scene::Clear() {
    for (auto& o : objects_) Destroy(*o);
    EndFrame();
    routines_.clear();
}

}  // namespace rw
