#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "envelope/ZControlPointArray.h"

namespace {

// Whether the array keeps its storage inline.
bool InsideObject(const void* p, const void* object, size_t size) {
    auto a = (uintptr_t)p, o = (uintptr_t)object;
    return a >= o && a < o + size;
}

TEST(ZControlPointArray, SortByPositionPutsFixedPointsFirstAmongEqualX) {
    struct Case {
        double x[3];
        uint32_t flags[3];
        int order[3];
    };
    const Case cases[] = {
        {{0.5, 0.5 + 1e-12, 0.2}, {0x8C, 0x8F, 0x8C}, {2, 1, 0}}, // within 1e-10 counts as equal
        {{0.5, 0.5 + 1e-9, 0.2}, {0x8C, 0x8F, 0x8C}, {2, 0, 1}},  // beyond it does not
        {{0.5, 0.5, 0.5}, {0x8D, 0x8E, 0x8C}, {0, 1, 2}},         // one bit alone is not enough
        {{0.5, 0.5, 0.5}, {0x03, 0x8C, 0x8F}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        ZControlPointArray a;
        for (int i = 0; i < 3; ++i) {
            auto p = std::make_unique<ZEnvelopePoint>(c.x[i], (double)i, 0.0);
            p->flags = c.flags[i];
            a.Add(std::move(p));
        }
        a.SortByPosition();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a[i]->y, c.order[i]) << "position " << i;
    }
}

TEST(ZControlPointArray, AssignMakesOwnCopiesAndKeepsEightInline) {
    ZControlPointArray src;
    for (int i = 0; i < 10; ++i)
        src.Add(std::make_unique<ZEnvelopePoint>(i * 0.1, i, 0.5));
    ZControlPointArray dst;
    dst.Add(std::make_unique<ZEnvelopePoint>(9, 9, 9));
    dst.Assign(src);
    ASSERT_EQ(dst.Count(), 10);
    EXPECT_EQ(dst.Capacity(), 16);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(dst[i], src[i]);
        EXPECT_EQ(dst[i]->y, i);
        EXPECT_EQ(dst[i]->flags, 0x8Cu);
    }
    dst.Assign(dst); // assigning itself keeps its points
    EXPECT_EQ(dst.Count(), 10);
    EXPECT_EQ(dst[9]->y, 9);

    ZControlPointArray few;
    for (int i = 0; i < 8; ++i)
        few.Add(std::make_unique<ZEnvelopePoint>(i, i, 0));
    EXPECT_TRUE(InsideObject(few.Data(), &few, sizeof few));
    few.RemoveAt(7, false, true);
    EXPECT_EQ(few.Capacity(), 7);
}

// Into a shorter, an equal and a longer array, and from or to none: every
// field is the source's (the records held take new values in place), none is
// shared, the storage fits the count, and the records past it are deleted
// (the sanitizer's leak check sees any left).
TEST(ZControlPointArray, AssignOverHeldPointsTakesEveryField) {
    auto point = [](int32_t i, double base) {
        auto p = std::make_unique<ZEnvelopePoint>(base + i, base - i, base * i);
        p->flags = (uint32_t)(base + i) & 0xFF, p->cx = base / (i + 1), p->SmoothX1 = base + 0.25;
        p->SmoothX2 = base + 0.5, p->type = (int32_t)base + i, p->smoothingType = i % 3;
        return p;
    };
    for (auto [held, given] :
         std::vector<std::pair<int32_t, int32_t>>{{3, 12}, {12, 12}, {20, 3}, {0, 5}, {9, 0}}) {
        ZControlPointArray src, dst;
        for (int32_t i = 0; i < given; ++i)
            src.Add(point(i, 100));
        for (int32_t i = 0; i < held; ++i)
            dst.Add(point(i, 7));
        dst.Assign(src);
        ASSERT_EQ(dst.Count(), given) << held << " held";
        EXPECT_EQ(dst.Capacity(), zarray_detail::FitTarget(given, ZControlPointArray::kThreshold));
        for (int32_t i = 0; i < given; ++i) {
            const ZEnvelopePoint &a = *dst[i], &b = *src[i];
            EXPECT_NE(dst[i], src[i]);
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.flags == b.flags && a.cx == b.cx && a.c == b.c &&
                        a.SmoothX1 == b.SmoothX1 && a.SmoothX2 == b.SmoothX2 && a.type == b.type &&
                        a.smoothingType == b.smoothingType)
                << held << " held, point " << i;
        }
    }
}

TEST(ZEnvelopePoint, DuplicatesAndShapeCopy) {
    ZEnvelopePoint a(0.5, 0.25, 0.1), b(0.5 + 5e-11, 0.25 - 5e-11, -0.7);
    EXPECT_TRUE(a.IsDuplicateOf(b));
    b.flags |= ZEnvelopePoint::kFixedY;
    EXPECT_FALSE(a.IsDuplicateOf(b));
    b.flags = 0x8C | ZEnvelopePoint::kSelected;
    b.x = 0.5 + 2e-10;
    EXPECT_FALSE(a.IsDuplicateOf(b));

    ZEnvelopePoint shape(0, 0, 0);
    shape.type = 7;
    shape.smoothingType = 1;
    shape.flags = 0x04 | 0x01;
    b.CopyShapeFrom(shape);
    EXPECT_EQ(b.type, 7);
    EXPECT_EQ(b.smoothingType, 1);
    EXPECT_EQ(b.flags, 0x04u | 0x10u); // shape bits taken, selection kept, fixed X not taken
    EXPECT_EQ(b.c, -0.7);
}

} // namespace
