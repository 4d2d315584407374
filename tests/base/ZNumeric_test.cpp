/*
 * Checks a 48-bit linear congruential generator: a step multiplies the state by 0x5DEECE66D, adds
 * 11, keeps the low 48 bits and returns the new state shifted right by 16, so state 1 becomes
 * 25214903928 and yields 384748.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/ZRandom.h"

namespace {

TEST(NextRandom, StepsTheDrand48State) {
    struct Case {
        uint64_t state, next;
        uint32_t result;
    } cases[] = {
        {0, 11, 0},
        {1, 25214903928ull, 384748},
        // The state stays within 48 bits.
        {0xFFFFFFFFFFFFull, (0xFFFFFFFFFFFFull * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull, 0},
    };
    cases[2].result = (uint32_t)(cases[2].next >> 16);
    for (const auto& c : cases) {
        uint64_t s = c.state;
        EXPECT_EQ(StepRandom(s), c.result);
        EXPECT_EQ(s, c.next);
    }
}

TEST(NextRandom, AdvancesTheSharedState) {
    // Other code in the process draws from the same state, so it is put back.
    const uint64_t saved = RandomState.load();
    RandomState.store(1);
    EXPECT_EQ(NextRandom(), 384748u);
    EXPECT_EQ(RandomState.load(), 25214903928ull);
    uint64_t s = 25214903928ull;
    EXPECT_EQ(NextRandom(), StepRandom(s));
    RandomState.store(saved);
}

} // namespace
