// Cutting integer segments to a rectangle.

#include <gtest/gtest.h>

#include <climits>

#include "graphics/ZLineClip.h"

namespace {

TEST(ClipLineToRect, CutsAndRejections) {
    const struct {
        ZRect rect;
        ZPoint a, b;
        bool kept;
        ZPoint clippedA, clippedB;
    } cases[] = {
        // Inside: only ordered by x.
        {{0, 0, 10, 10}, {5, 5}, {1, 1}, true, {1, 1}, {5, 5}},
        {{0, 0, 10, 10}, {4, 4}, {4, 4}, true, {4, 4}, {4, 4}},
        {{0, 0, 10, 10}, {11, 4}, {11, 4}, false, {}, {}},
        // On the right and bottom edges is inside.
        {{0, 0, 10, 10}, {10, 10}, {3, 10}, true, {3, 10}, {10, 10}},
        // The cut values truncate toward zero: 1.5 to 1, -1.5 to -1.
        {{0, 0, 10, 10}, {-3, 0}, {3, 3}, true, {0, 1}, {3, 3}},
        {{0, 0, 10, 10}, {-3, 3}, {3, 0}, true, {0, 2}, {3, 0}},
        {{0, 0, 4, 9}, {-10, 5}, {10, 5}, true, {0, 5}, {4, 5}},
        // Beyond one edge together.
        {{0, 0, 10, 10}, {-1, 0}, {-1, 10}, false, {}, {}},
        {{0, 0, 10, 10}, {0, 11}, {10, 12}, false, {}, {}},
        // Across the corner region from above left to below right.
        {{0, 0, 10, 10}, {-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
        // A one-pixel rectangle keeps a segment through it as one point.
        {{3, 3, 3, 3}, {0, 3}, {6, 3}, true, {3, 3}, {3, 3}},
        {{5, 0, 4, 10}, {0, 0}, {1, 1}, false, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        ZPoint a = c.a, b = c.b;
        const bool kept = ClipLineToRect(c.rect, a, b);
        EXPECT_EQ(kept, c.kept) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        if (kept || c.rect.IsEmpty()) {
            EXPECT_EQ(a, c.clippedA) << c.a.x << "," << c.a.y;
            EXPECT_EQ(b, c.clippedB) << c.b.x << "," << c.b.y;
        }
    }
}

TEST(ClipLineToRect, FarPointsDoNotOverflow) {
    ZPoint a{INT_MIN / 2, INT_MIN / 2}, b{INT_MAX / 2, INT_MAX / 2};
    ASSERT_TRUE(ClipLineToRect(ZRect{0, 0, 99, 99}, a, b));
    EXPECT_EQ(a, (ZPoint{0, 0}));
    EXPECT_EQ(b, (ZPoint{99, 99}));
}

} // namespace
