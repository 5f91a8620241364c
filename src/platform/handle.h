#pragma once
// Weak references to scene objects and components: they read as empty once the
// referent is destroyed, so no component ever holds a dangling pointer.
#include <cstddef>
#include <cstdint>

namespace rw {

// What a weak reference keeps of its referent's life: the slot of the referent's
// lifetime and the generation the slot held when the reference was made.
class Watcher {
public:
    Watcher() = default;  // of nothing: expired
    inline bool expired() const;

private:
    friend class Lifetime;
    Watcher(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
    std::uint32_t slot_ = 0;  // 0: of nothing
    std::uint32_t generation_ = 0;
};

// A referent's life, as a slot in one table of generations: it ends when the slot's
// generation moves on. A crowd's components look through their references every step,
// and the table (four bytes a referent) stays in the cache where a token on the heap
// for each referent would not. Lifetimes are made and ended on the scene's thread.
class Lifetime {
public:
    Lifetime();
    ~Lifetime() { End(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    Watcher Watch() const { return slot_ ? Watcher(slot_, generations_[slot_]) : Watcher(); }
    void End();

private:
    friend class Watcher;
    std::uint32_t slot_;  // 0 once ended
    static inline std::uint32_t* generations_ = nullptr;  // the table's, by slot
};

bool Watcher::expired() const { return slot_ == 0 || Lifetime::generations_[slot_] != generation_; }

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) alive_ = p->lifetime().Watch();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()) {
        if (ptr_) alive_ = other.watch();
    }

    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }
    const Watcher& watch() const { return alive_; }

private:
    T* ptr_ = nullptr;
    Watcher alive_;
};

}  // namespace rw
