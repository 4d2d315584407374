/*
 * Checks the two searches in an ascending array of doubles, FindInterval and Search. Both take
 * inclusive first and last indices, and both treat a key very close to an entry as equal to it:
 * 0.5 - 5e-11 counts as 0.5, while 0.5 - 2e-10 lies below.
 */
#include <gtest/gtest.h>

#include <vector>

#include "values/ZDoubleArray.h"

namespace {

void Fill(ZDoubleArray& a, const std::vector<double>& values) {
    for (double v : values)
        a.Add(v);
}

// Keys outside the values go to the nearest interval: 7 in {0, 0.5, 1} gives 1, the last one.
// Fewer than two values form no interval and give -1.
TEST(ZDoubleArray, FindIntervalTable) {
    struct Case {
        std::vector<double> values;
        double key;
        int32_t interval;
    } cases[] = {
        {{0, 0.5, 1}, 0.25, 0},
        {{0, 0.5, 1}, 0.75, 1},
        {{0, 0.5, 1}, 0.5, 1},
        {{0, 0.5, 1}, 0.5 - 5e-11, 1},
        {{0, 0.5, 1}, 0.5 - 2e-10, 0},
        {{0, 0.5, 1}, 1, 1},
        {{0, 0.5, 1}, 0, 0},
        {{0, 0.5, 1}, -3, 0},
        {{0, 0.5, 1}, 7, 1},
        {{0, 1}, -5, 0},
        {{0, 1}, 0.5, 0},
        {{0, 1}, 5, 0},
        {{0.5}, 0.5, -1},
        {{}, 0, -1},
        // Beyond the eight values held inside the array.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8.5, 8},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9 + 5e-11, 8},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3 + 5e-11, 3},
    };
    for (const auto& c : cases) {
        ZDoubleArray a;
        Fill(a, c.values);
        EXPECT_EQ(a.FindInterval(0, a.Count() - 1, c.key), c.interval)
            << c.values.size() << " values, " << c.key;
    }
}

TEST(ZDoubleArray, SearchRoundsToTheNeighbourAsked) {
    ZDoubleArray a;
    Fill(a, {-1, 0, 0.25, 2});
    // 0.1 lies between 0 at index 1 and 0.25 at index 2; the flag picks the upper neighbour.
    EXPECT_EQ(a.Search(0, 3, 0.1, false), 1);
    EXPECT_EQ(a.Search(0, 3, 0.1, true), 2);
    EXPECT_EQ(a.Search(0, 3, 0.25 + 5e-11, true), 2);
    EXPECT_EQ(a.Search(0, 3, -9, true), 0);
    EXPECT_EQ(a.Search(0, 3, 9, false), 3);
    EXPECT_EQ(a.Search(0, 0, 9, false), 0);
    EXPECT_EQ(ZDoubleArray().Search(0, -1, 1, false), -1);
}

} // namespace
