#include "platform/scene.h"

#include <algorithm>
#include <atomic>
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
    c.order_ = ++nextOrder_;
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
    if (c.started_) {
        if (live)
            Join(c);
        else
            Leave(c);
    }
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
        Join(*c);
        c->OnFirstRun();
    }
    pendingStart_.clear();
}

namespace {

// The first entry of a call list at or after `order` (the lists are in creation order).
template <class Entries>
auto FirstFrom(Entries& live, std::uint64_t order) {
    return std::lower_bound(live.begin(), live.end(), order,
                            [](const auto& e, std::uint64_t o) { return e.order < o; });
}

}  // namespace

void Scene::Join(Component& c) {
    for (CallList* list : {&physicsSteppers_, &tickers_, &lateTickers_}) {
        if (c.skips_ & list->skip) continue;
        // Most join as the newest (their first runs come in creation order).
        if (list->live.empty() || list->live.back().order < c.order_) {
            list->live.push_back({c.order_, &c});
            ++list->version;
            continue;
        }
        auto at = FirstFrom(list->live, c.order_);
        if (at != list->live.end() && at->order == c.order_) {
            // Its place is kept while it sleeps, until the list's next pass.
            if (!at->component) {
                at->component = &c;
                --list->gaps;
            }
            continue;
        }
        list->live.insert(at, {c.order_, &c});
        ++list->version;
    }
}

void Scene::Leave(Component& c) {
    for (CallList* list : {&physicsSteppers_, &tickers_, &lateTickers_}) {
        auto at = FirstFrom(list->live, c.order_);
        if (at == list->live.end() || at->component != &c) continue;
        // Its slot is emptied, and the list drops its gaps when it next runs, in one
        // sweep, not with a move of every later entry each time (whole menus and pools
        // sleep at once, and a crowd's enemies as they pass out of sight, during the
        // pass that looks out for them). A pass under way steps over the gap.
        at->component = nullptr;
        ++list->gaps;
    }
}

std::size_t Scene::DrawTypeNumber() {
    static std::atomic<std::size_t> drawn{0};
    return drawn++;
}

void Scene::CatchUp(TypeList& list) const {
    for (; list.scanned < components_.size(); ++list.scanned) {
        Component* c = components_[list.scanned];
        char* const at = reinterpret_cast<char*>(c);
        auto [known, first] = list.offsetOfType.try_emplace(&typeid(*c), TypeList::kNotOne);
        if (first)
            if (void* t = list.cast(c)) known->second = static_cast<char*>(t) - at;
        if (known->second == TypeList::kNotOne) continue;
        list.items.push_back(at + known->second);
        list.owners.push_back(c);
    }
}

void Scene::RemoveComponents(const std::unordered_set<Component*>& gone) {
    // (They have left the call lists as they slept.) A type list need not catch up
    // first: its scanned part shrinks by the gone ones within it.
    std::vector<std::size_t> goneAt;  // their places in components_, ascending
    std::size_t left = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (gone.contains(components_[i]))
            goneAt.push_back(i);
        else
            components_[left++] = components_[i];
    }
    components_.resize(left);
    for (auto& entry : byType_) {
        TypeList& list = entry.second;
        const auto within = static_cast<std::size_t>(
            std::lower_bound(goneAt.begin(), goneAt.end(), list.scanned) - goneAt.begin());
        if (within == 0) continue;
        list.scanned -= within;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.owners.size(); ++i) {
            if (gone.contains(list.owners[i])) continue;
            list.items[kept] = list.items[i];
            list.owners[kept] = list.owners[i];
            ++kept;
        }
        list.items.resize(kept);
        list.owners.resize(kept);
    }
}

// Components appended during a pass are not called in it: they have not had their
// first run yet, which comes at the start of the next frame. One that wakes during a
// pass is called in it if it comes after the one being called; one that sleeps is not.
template <class F>
void Scene::RunEach(CallList& list, F call) {
    if (list.stale || list.gaps) {
        std::erase_if(list.live,
                      [&](const CallList::Entry& e) { return !e.component || (e.component->skips_ & list.skip); });
        list.stale = false;
        list.gaps = 0;
        ++list.version;
    }
    // Only Join and Leave change `live`, and each moves `version`: while it stays, the
    // entries stay where they are.
    std::uint64_t seen = list.version;
    const CallList::Entry* at = list.live.data();
    const CallList::Entry* end = at + list.live.size();
    while (at != end) {
        if (!at->component) {  // slept during this pass
            ++at;
            continue;
        }
        Component& c = *at->component;
        call(c);
        if (list.version == seen) {
            ++at;
            continue;
        }
        // Someone woke or slept: go on after the one just called.
        seen = list.version;
        at = list.live.data() + (FirstFrom(list.live, c.order_ + 1) - list.live.begin());
        end = list.live.data() + list.live.size();
    }
}

void Scene::CallbackLeftEmpty(unsigned char skip) {
    for (CallList* list : {&physicsSteppers_, &tickers_, &lateTickers_})
        if (list->skip == skip) list->stale = true;
}

void Scene::RunPhysicsStepCallbacks() {
    RunEach(physicsSteppers_, [](Component& c) { c.PhysicsStep(); });
}
void Scene::RunTicks() {
    RunEach(tickers_, [](Component& c) { c.Tick(); });
}
void Scene::RunLateTicks() {
    RunEach(lateTickers_, [](Component& c) { c.LateTick(); });
}

void Scene::StepSystemsFixed(float dt) {
    for (auto& s : systems_) s->FixedStep(dt);
}

void Scene::AnimateSystems(float dt) {
    for (auto& s : systems_) s->Animate(dt);
}

void Scene::BackendChanged() {
    constexpr unsigned char kLeft = Component::kSkipsLateTick | Component::kSkipsUnshown;
    for (Component* c : components_) {
        if ((c->skips_ & kLeft) != kLeft) continue;
        c->skips_ &= static_cast<unsigned char>(~kLeft);
        if (c->live_ && c->started_) Join(*c);
    }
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
        RemoveComponents(goneComponents);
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
