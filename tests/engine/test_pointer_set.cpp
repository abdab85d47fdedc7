// The flat pointer set against std::set: long runs of collisions, removals inside them, growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/pointer_set.h"

namespace {

const void* pointer(uintptr_t n) { return reinterpret_cast<const void*>(n * 16); }

TEST(PointerSet, AgreesWithAnOrderedSetThroughMixedChanges) {
    eng::PointerSet set;
    std::set<const void*> model;
    uint64_t state = 12345;
    const auto next = [&state](uint64_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % bound;
    };
    // Few distinct values against many operations: the table fills, empties and refills, and
    // removals keep landing in the middle of runs.
    for (int round = 0; round < 20000; ++round) {
        const void* p = pointer(1 + next(3000));
        switch (next(3)) {
            case 0: EXPECT_EQ(set.insert(p), model.insert(p).second); break;
            case 1: EXPECT_EQ(set.erase(p), model.erase(p) == 1); break;
            default: EXPECT_EQ(set.contains(p), model.count(p) == 1); break;
        }
        ASSERT_EQ(set.size(), model.size());
    }
    for (uintptr_t n = 1; n <= 3000; ++n) EXPECT_EQ(set.contains(pointer(n)), model.count(pointer(n)) == 1) << n;
}

TEST(PointerSet, NullIsNeverAMemberAndClearEmpties) {
    eng::PointerSet set;
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.erase(pointer(1)));
    EXPECT_FALSE(set.insert(nullptr));
    for (uintptr_t n = 1; n <= 100; ++n) EXPECT_TRUE(set.insert(pointer(n)));
    EXPECT_FALSE(set.insert(pointer(7)));
    EXPECT_EQ(set.size(), 100u);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(pointer(7)));
    EXPECT_TRUE(set.insert(pointer(7)));
}

}  // namespace
