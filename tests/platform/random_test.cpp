// The generator's state as a replay keeps it: the same numbers continue after a
// round trip through its text, and damaged text changes nothing.
#include <gtest/gtest.h>

#include "platform/random.h"

namespace rw {
namespace {

TEST(Random, ItsStateCarriesTheSequenceOnAndRefusesDamagedText) {
    Random a(77);
    for (int i = 0; i < 1000; ++i) (void)(i % 2 ? a.Range(0, 1000) : static_cast<int>(a.Range(0.0f, 1.0f) * 1e6f));
    const std::string state = a.State();
    Random b(5);
    ASSERT_TRUE(b.SetState(state));
    EXPECT_EQ(b.State(), state);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.Range(0, 1 << 30), b.Range(0, 1 << 30));
        EXPECT_EQ(a.Value(), b.Value());
    }
    Random c(9);
    const std::string before = c.State();
    for (const char* bad : {"", "77", ":5", "77:", "x77:5", "77:5x", "77:-5", "77:99999999999"}) {
        EXPECT_FALSE(c.SetState(bad)) << bad;
        EXPECT_EQ(c.State(), before) << bad;
    }
}

}  // namespace
}  // namespace rw
