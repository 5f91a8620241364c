#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/handle.h"

namespace rw {
namespace {

struct Thing {
    Lifetime life;
    Lifetime& lifetime() { return life; }
};

// A slot freed by one referent's end is taken by the next one made: references to
// the first must stay empty, and those to the next must hold.
TEST(Handle, AReferenceStaysEmptyWhenItsReferentsSlotIsTakenAgain) {
    auto first = std::make_unique<Thing>();
    Ref<Thing> toFirst(first.get());
    const Watcher watching = first->lifetime().Watch();
    EXPECT_EQ(toFirst.get(), first.get());
    first->life.End();
    EXPECT_FALSE(toFirst);
    EXPECT_TRUE(first->life.Watch().expired());  // an ended lifetime is watched as over
    std::vector<std::unique_ptr<Thing>> next;
    for (int i = 0; i < 3; ++i) next.push_back(std::make_unique<Thing>());
    EXPECT_FALSE(toFirst);
    EXPECT_TRUE(watching.expired());
    for (auto& t : next) EXPECT_EQ(Ref<Thing>(t.get()).get(), t.get());
    Ref<Thing> toLast(next.back().get());
    next.pop_back();  // ended by its destructor
    EXPECT_FALSE(toLast);
    EXPECT_TRUE(Watcher().expired());
    EXPECT_FALSE(Ref<Thing>());
}

}  // namespace
}  // namespace rw
