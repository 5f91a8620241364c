#include "platform/pool.h"

#include <memory>
#include <new>
#include <vector>

// A sanitized build uses the heap, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define RW_POOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RW_POOL_HEAP 1
#endif
#endif

namespace rw::pool {

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kLargest = 4096;      // bigger ones go to the heap
constexpr std::size_t kChunkBytes = 16384;  // a chunk holds at least four slots

struct Size {
    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::vector<void*> free;  // the next slot last
};

// The slots for `size`, or null where the heap serves it.
Size* SlotsFor(std::size_t size, Kind kind) {
#ifdef RW_POOL_HEAP
    (void)size;
    (void)kind;
    return nullptr;
#else
    struct Pools {
        Size sizes[2][kLargest / kLine];  // by kind, then by size in lines
    };
    // Never destroyed: objects with static storage may be freed after it would be.
    static auto* pools = new Pools;
    if (size == 0 || size > kLargest) return nullptr;
    return &pools->sizes[static_cast<int>(kind)][(size - 1) / kLine];
#endif
}

}  // namespace

void* Take(std::size_t size, Kind kind) {
    Size* slots = SlotsFor(size, kind);
    if (!slots) return ::operator new(size, std::align_val_t{kLine});
    if (slots->free.empty()) {
        const std::size_t slot = ((size - 1) / kLine + 1) * kLine;
        const std::size_t count = kChunkBytes / slot < 4 ? 4 : kChunkBytes / slot;
        // The chunk's own block is aligned to a line: new of std::byte[] is only aligned
        // to 16, so one line more is asked for and the slots start at the first line.
        std::unique_ptr<std::byte[]> chunk(new std::byte[slot * count + kLine]);  // not cleared
        void* start = chunk.get();
        std::size_t room = slot * count + kLine;
        std::byte* first = static_cast<std::byte*>(std::align(kLine, slot * count, start, room));
        slots->chunks.push_back(std::move(chunk));
        for (std::size_t i = count; i-- > 0;) slots->free.push_back(first + i * slot);
    }
    void* p = slots->free.back();
    slots->free.pop_back();
    return p;
}

void Give(void* memory, std::size_t size, Kind kind) {
    if (!memory) return;
    if (Size* slots = SlotsFor(size, kind))
        slots->free.push_back(memory);
    else
        ::operator delete(memory, std::align_val_t{kLine});
}

}  // namespace rw::pool
