#include "platform/handle.h"

#include <vector>

namespace rw {

namespace {

struct Slots {
    std::vector<std::uint32_t> generations{0};  // slot 0 is no lifetime's
    std::vector<std::uint32_t> free;
};
// Never destroyed: lifetimes of objects with static storage may end after it would be.
Slots& TheSlots() {
    static Slots* slots = new Slots;
    return *slots;
}

}  // namespace

Lifetime::Lifetime() {
    Slots& s = TheSlots();
    if (s.free.empty()) {
        slot_ = static_cast<std::uint32_t>(s.generations.size());
        s.generations.push_back(1);
        generations_ = s.generations.data();
    } else {
        slot_ = s.free.back();
        s.free.pop_back();
    }
}

void Lifetime::End() {
    if (!slot_) return;
    // A slot whose generation would come round again is not used again: no watcher
    // of an earlier life could ever read as live.
    if (++generations_[slot_] != 0) TheSlots().free.push_back(slot_);
    slot_ = 0;
}

}  // namespace rw
