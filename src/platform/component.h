#pragma once
// A behaviour attached to a scene object. The scene calls the callbacks below in the
// order of the frame loop; a component overrides only those it needs.
#include <cstddef>
#include <cstdint>

#include "platform/handle.h"
#include "platform/pool.h"
#include "platform/routine.h"

namespace rw {

class GameObject;
class Scene;
class Runtime;
class Collider;
struct Time;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
    // From the pool, with the objects they belong to (components of one size lie in
    // the order they were made).
    static void* operator new(std::size_t size) { return pool::Take(size); }
    static void operator delete(void* memory, std::size_t size) { pool::Give(memory, size); }

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    // Read by most per-frame callbacks, so kept at hand from when it is attached.
    Runtime& runtime() const { return *runtime_; }
    const Time& time() const { return *time_; }

    bool enabled() const { return enabled_; }
    // Enabling or disabling calls OnEnable / OnDisable when the object is active.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return live_; }

    // Starts a routine; its first step runs at once, up to its first wait.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    Lifetime& lifetime() { return lifetime_; }

    // Callbacks, in the order the frame loop calls them.
    virtual void OnCreate() {}              // once, when the object is first active
    virtual void OnEnable() {}              // each time it becomes active and enabled
    virtual void OnFirstRun() {}            // once, before its first frame tick
    // The three per-frame callbacks: a component that keeps these empty ones is not
    // called again (most of a scene's components are meshes and marks that never tick).
    // An override must not call them.
    virtual void PhysicsStep();  // each fixed step, before the world steps
    virtual void OnContact(Collider& other) {}  // a solid contact began
    virtual void OnTrigger(Collider& other) {}  // a trigger was entered
    virtual void Tick();      // each frame
    virtual void LateTick();  // each frame, after every Tick
    virtual void OnDisable() {}             // it stops being active and enabled
    virtual void OnPause(bool paused) {}
    virtual void OnFocus(bool focused) {}
    virtual void OnQuit() {}

protected:
    // For a late tick whose work only drawing reads: called from it while the backend
    // shows nothing, it takes the component out of the late ticks until a backend is set.
    void SkipLateTicksWhileUnshown();

private:
    friend class GameObject;
    friend class Scene;

    GameObject* object_ = nullptr;
    Runtime* runtime_ = nullptr;  // its object's scene's
    const Time* time_ = nullptr;  // its runtime's
    Lifetime lifetime_;
    bool enabled_ = true;
    bool created_ = false;    // OnCreate has run
    bool live_ = false;       // OnEnable has run and OnDisable not since
    bool started_ = false;    // OnFirstRun has run
    enum : unsigned char { kSkipsPhysicsStep = 1, kSkipsTick = 2, kSkipsLateTick = 4, kSkipsUnshown = 8 };
    unsigned char skips_ = 0;  // the per-frame callbacks it leaves empty
    void LeavesEmpty(unsigned char callback);  // an empty callback marks it so
    bool startQueued_ = false;
    bool held_ = false;       // added inside a Build that has not finished
    bool destroyQueued_ = false;  // gone at the end of the frame
    std::uint64_t order_ = 0;     // its place in the scene's creation order
};

}  // namespace rw
