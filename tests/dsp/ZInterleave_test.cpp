/*
 * Checks that splitting a pair sequence into two arrays moves 32-bit elements unchanged and
 * ignores an element without a partner.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/ZLayouts.h"

TEST(Interleave, DeinterleavePairsSplitsWholePairsAndLeavesAnOddLastElement) {
    const uint32_t src[5] = {1, 2, 3, 4, 5};
    uint32_t first[3] = {9, 9, 9}, second[3] = {9, 9, 9};
    DeinterleavePairs32(first, second, src, 5);
    EXPECT_EQ(first[0], 1u);
    EXPECT_EQ(first[1], 3u);
    EXPECT_EQ(second[0], 2u);
    EXPECT_EQ(second[1], 4u);
    EXPECT_EQ(first[2], 9u);
    EXPECT_EQ(second[2], 9u);
}

TEST(Interleave, DeinterleavePairsKeepsFloatBitPatterns) {
    std::vector<float> src(1001 * 2);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = (float)i * 0.25f - 7.0f;
    // This NaN carries payload bits and lands in right[1]. A NaN never compares equal to itself,
    // so the checks below use memcmp, which would also show a changed payload.
    const uint32_t nanBits = 0x7FC12345u;
    std::memcpy(&src[3], &nanBits, 4);
    std::vector<float> left(1001), right(1001);
    DeinterleavePairs32(left.data(), right.data(), src.data(), (int32_t)src.size());
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(std::memcmp(&left[i], &src[2 * i], 4), 0);
        EXPECT_EQ(std::memcmp(&right[i], &src[2 * i + 1], 4), 0);
    }
}
