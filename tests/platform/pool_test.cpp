#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/pool.h"

namespace rw {
namespace {

// Slots of every size, small and past the pooled ones, of both kinds, more than a
// chunk holds: each is aligned to a cache line and holds its whole size without
// touching another.
TEST(Pool, SlotsAreAlignedAndApart) {
    for (const std::size_t size : {1u, 63u, 64u, 65u, 200u, 744u, 4096u, 4097u, 20000u})
        for (const pool::Kind kind : {pool::Kind::Scene, pool::Kind::Physics}) {
            SCOPED_TRACE(size);
            std::vector<unsigned char*> slots;
            for (int i = 0; i < 300; ++i) {
                auto* p = static_cast<unsigned char*>(pool::Take(size, kind));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
                std::memset(p, i & 0xff, size);
                slots.push_back(p);
            }
            for (int i = 0; i < 300; ++i) {
                ASSERT_EQ(slots[i][0], i & 0xff);
                ASSERT_EQ(slots[i][size - 1], i & 0xff);
            }
            EXPECT_EQ(std::set<unsigned char*>(slots.begin(), slots.end()).size(), slots.size());
            for (unsigned char* p : slots) pool::Give(p, size, kind);
        }
}

}  // namespace
}  // namespace rw
