#pragma once
// A scene owns every object, runs the callbacks of the frame loop in their order,
// resumes timed routines and removes destroyed objects at the end of the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/object.h"

namespace rw {

class Runtime;

// What Runtime::Service<T>() and Scene::System<T>() throw for one that was never installed.
struct MissingService : std::logic_error {
    using std::logic_error::logic_error;
};
// Logs one line, "no KIND TYPE: ...", names where services are installed, and throws MissingService.
[[noreturn]] void FailMissing(const char* kind, const std::type_info& type);

// A per-scene service stepped by the frame loop at its fixed places (physics world,
// tweens). Made fresh for every scene from the runtime's factories.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float dt) {}  // after the physics-step callbacks
    virtual void Animate(float dt) {}    // after the timed routines
    virtual void EndOfFrame() {}         // after destroyed objects are gone
};

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Runtime& runtime() const { return *runtime_; }

    // Creates an empty, active object (under `parent`, keeping its local pose at
    // identity). Components added outside a Build run their creation and enable
    // callbacks at once.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Runs `build` with callbacks held back, then delivers creation and enable
    // callbacks for everything it made, in creation order, so that components see
    // their tuned fields and every sibling when they start.
    template <class F>
    decltype(auto) Build(F&& build) {
        struct Guard {
            Scene& s;
            ~Guard() { s.EndBuild(); }
        } guard{*this};
        ++buildDepth_;
        return build();
    }

    // Deferred to the end of the frame; until then look-ups still find it.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // Look-ups over active objects in creation order (or every object if asked).
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    // The component of type T on the object of that name, if both are there.
    template <class T>
    T* FindComponent(std::string_view objectName) const {
        GameObject* o = Find(objectName);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The same into `out`, for a pass that runs every frame and keeps its vector.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::size_t componentCount() const { return components_.size(); }

    // The scene's system of type T, made from the factories installed at start
    // (InstallRuntimeServices); a missing one fails as Runtime::Service<T>() does.
    template <class T>
    T& System() const {
        if (T* t = SystemOrNull<T>()) return *t;
        FailMissing("scene system", typeid(T));
    }
    template <class T>
    bool HasSystem() const {
        return SystemOrNull<T>() != nullptr;
    }
    void AddSystem(std::unique_ptr<SceneSystem> system) { systems_.push_back(std::move(system)); }

    // Frame loop stages, called by the runtime in this order.
    void RunFirstRuns();
    void RunPhysicsStepCallbacks();
    void StepSystemsFixed(float dt);
    void RunTicks();
    void RunRoutines();
    void AnimateSystems(float dt);
    void RunLateTicks();
    void EndFrame();
    void BroadcastPause(bool paused);
    // A new backend may show what the last did not: those that left the late ticks
    // for want of showing take them again.
    void BackendChanged();
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    // Destroys every object now (scene unload), with disable callbacks.
    void Clear();

    // Routine bookkeeping, used by Component.
    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    void StopRoutines(const GameObject& object);
    std::size_t routineCount() const { return routines_.size(); }

private:
    friend class GameObject;
    friend class Component;

    struct RunningRoutine {
        Routine routine;
        Component* owner;
        Watcher ownerAlive;
        double wakeTime = 0;
        long long readyFrame = 0;
    };

    template <class T>
    T* SystemOrNull() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    void EndBuild();
    void Register(Component& c);
    void Awaken(Component& c);          // creation then enable, if active
    void SetLive(Component& c, bool live);
    void ObjectActivityChanged(GameObject& o, bool nowActive);
    void Schedule(RunningRoutine&& r);   // after a step: keep it if it waits
    template <class F>
    void ForEachRunning(F&& call);
    // Every component of type T in creation order, live or not, from a cache kept
    // until a component joins or leaves: type look-ups run every frame and a
    // dynamic_cast over every component is most of their cost.
    template <class T>
    const std::vector<void*>& AllOfType() const;

    Runtime* runtime_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                 // creation order
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<RunningRoutine> routines_;
    std::vector<RunningRoutine> startedDuringPass_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    int buildDepth_ = 0;
    bool routinePass_ = false;
    // The lists below are kept as components come and go rather than made again: a
    // run makes, wakes and drops components every few frames (pop-ups, effects,
    // missiles), and a scan of every component touches memory the frame has no other
    // use for.
    //
    // A type list has looked at components_[0, scanned) and catches up on the rest
    // when next read; a removal takes its components out of every list.
    struct TypeList {
        void* (*cast)(Component*) = nullptr;  // the T* of a component, or null
        std::size_t scanned = 0;
        std::vector<void*> items;        // each a T* of its type
        std::vector<Component*> owners;  // the component each item is
        // Where the T in a component of each concrete type is, from its Component
        // (kNotOne if it has none): a scene's thousand components are of a few dozen
        // types, and a failing dynamic_cast walks the whole class tree.
        static constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
        std::unordered_map<const std::type_info*, std::ptrdiff_t> offsetOfType;
    };
    // A call list holds, in creation order, the live and started components that may
    // use its callback: each joins as it becomes both and leaves as it sleeps. One
    // that turns out to leave the callback empty leaves at the next pass (most of a
    // scene's components are meshes and marks that never tick).
    struct CallList {
        explicit CallList(unsigned char skipFlag) : skip(skipFlag) {}
        struct Entry {
            std::uint64_t order;
            Component* component;
        };
        unsigned char skip;       // the flag of a component that leaves this callback empty
        std::vector<Entry> live;
        std::uint64_t version = 0;  // changes whenever `live` does
        bool stale = false;       // some entry has turned out to skip
        // Entries of sleepers (a null component), kept until the list's next pass
        // begins; while it runs, only those that slept during it.
        std::size_t gaps = 0;
    };
    CallList physicsSteppers_{Component::kSkipsPhysicsStep}, tickers_{Component::kSkipsTick},
        lateTickers_{Component::kSkipsLateTick};
    std::uint64_t nextOrder_ = 0;
    template <class F>
    void RunEach(CallList& list, F call);
    void Join(Component& c);   // it is now live and started
    void CallbackLeftEmpty(unsigned char skip);  // some component's turned out empty
    void Leave(Component& c);  // it is no longer
    void CatchUp(TypeList& list) const;
    // Takes the components in `gone` out of components_ and of every type list.
    void RemoveComponents(const std::unordered_set<Component*>& gone);
    mutable std::unordered_map<std::type_index, TypeList> byType_;
    // Each type's list by a number the type draws when first looked up, in any scene:
    // hashing the type's name for the map was most of a look-up that had nothing to
    // catch up on. (The map's entries stay where they are as it grows.)
    static std::size_t DrawTypeNumber();
    template <class T>
    static std::size_t TypeNumber() {
        static const std::size_t number = DrawTypeNumber();
        return number;
    }
    mutable std::vector<TypeList*> listOfType_;
};

template <class T>
const std::vector<void*>& Scene::AllOfType() const {
    const std::size_t number = TypeNumber<T>();
    if (number >= listOfType_.size()) listOfType_.resize(number + 1, nullptr);
    TypeList*& list = listOfType_[number];
    if (!list) {
        list = &byType_[std::type_index(typeid(T))];
        list->cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    }
    if (list->scanned < components_.size()) CatchUp(*list);
    return list->items;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (void* p : AllOfType<T>()) {
        T* t = static_cast<T*>(p);
        if (includeInactive || t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
}

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    for (void* p : AllOfType<T>()) {
        T* t = static_cast<T*>(p);
        if (includeInactive || t->isActiveAndEnabled()) out.push_back(t);
    }
}

}  // namespace rw
