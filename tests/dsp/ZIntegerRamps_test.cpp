/*
 * Pins the integer ramp, running sum and difference kernels to small hand-worked arrays. The cases
 * check the written elements together with the state handed back, which continues the sequence:
 * the next ramp value, the next sum or the last input. Elements preset to -9 show where writing
 * ended.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/ZIntegerRamps.h"

namespace {

TEST(IntegerRamps, BoundedRampsAtTheirExamples) {
    std::vector<int32_t> v32(10, -9);
    EXPECT_EQ(IntRampClampHighI32(v32.data(), 5, 0, 3, 7), 7);
    EXPECT_EQ(std::vector<int32_t>(v32.begin(), v32.begin() + 6), (std::vector<int32_t>{0, 3, 6, 7, 7, -9}));

    std::vector<int64_t> v64(10, -9);
    int32_t stored = -100;
    // The values run 0, 1, 2 and then 3, which exceeds the limit 2 and is returned but not
    // written. After a stop, stored holds the index of the last element written, so it is 2
    // although three elements were written.
    EXPECT_EQ(IntRampUntilHighI64(v64.data(), 10, 0, 1, 2, &stored), 3);
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(std::vector<int64_t>(v64.begin(), v64.begin() + 4), (std::vector<int64_t>{0, 1, 2, -9}));

    v32.assign(10, -9);
    EXPECT_EQ(IntRampUntilI32(v32.data(), 10, 5, -2, 0, 100, &stored), -1);
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(std::vector<int32_t>(v32.begin(), v32.begin() + 4), (std::vector<int32_t>{5, 3, 1, -9}));

    // The low 32 bits of a 64-bit running value.
    v32.assign(3, 0);
    // Only the stored elements are narrowed to 32 bits. The running value and the limit stay 64
    // bits wide, so the return value keeps the upper half.
    const int64_t big = (int64_t(1) << 32) + 5;
    EXPECT_EQ(IntRampClampHighI32(v32.data(), 3, big, 1, INT64_MAX), big + 3);
    EXPECT_EQ(v32, (std::vector<int32_t>{5, 6, 7}));

    // Without a stop stored gets count; counts of 0 or below write nothing.
    EXPECT_EQ(IntRampUntilHighI64(v64.data(), 3, 10, 10, 1000, &stored), 40);
    EXPECT_EQ(stored, 3);
    for (int32_t count : {0, -3}) {
        v64.assign(2, -9);
        EXPECT_EQ(IntRampUntilI64(v64.data(), count, 7, 1, 0, 9, &stored), 7);
        EXPECT_EQ(stored, count);
        EXPECT_EQ(IntRampClampI64(v64.data(), count, 7, 1, 0, 9), 7);
        EXPECT_EQ(v64, (std::vector<int64_t>{-9, -9}));
    }
}

TEST(IntegerRamps, LimitsByDirection) {
    std::vector<int64_t> v(5);
    // Falling two-limit clamp holds at low; a start beyond the limit is still stored first.
    EXPECT_EQ(IntRampClampI64(v.data(), 5, 10, -4, 1, 100), 1);
    EXPECT_EQ(v, (std::vector<int64_t>{10, 6, 2, 1, 1}));
    EXPECT_EQ(IntRampClampI64(v.data(), 3, 500, 1, 0, 100), 100);
    EXPECT_EQ(v[0], 500);
    EXPECT_EQ(v[1], 100);
    // The High form with a negative step applies the rising rule all the same.
    EXPECT_EQ(IntRampClampHighI64(v.data(), 4, 50, -20, 40), -30);
    EXPECT_EQ(std::vector<int64_t>(v.begin(), v.begin() + 4), (std::vector<int64_t>{50, 30, 10, -10}));
    // Reaching the limit exactly does not stop.
    int32_t stored = 0;
    EXPECT_EQ(IntRampUntilHighI64(v.data(), 5, 0, 2, 4, &stored), 6);
    EXPECT_EQ(stored, 2);
}

// Sums past the range wrap in two's complement (the sanitizers would stop a
// signed overflow).
TEST(IntegerRamps, OverflowWraps) {
    std::vector<int64_t> v(3);
    const int64_t max = std::numeric_limits<int64_t>::max();
    int32_t stored = 0;
    // A rising ramp is held against the high limit only, so the wrapped minimum does not stop it
    // although it lies below the low limit 0. The three elements are max, min and min + 1.
    EXPECT_EQ(IntRampUntilI64(v.data(), 3, max, 1, 0, max, &stored), std::numeric_limits<int64_t>::min() + 2);
    EXPECT_EQ(v[1], std::numeric_limits<int64_t>::min());
    std::vector<int32_t> w = {INT32_MAX, 0};
    AddRampI32(w.data(), 2, 1, INT32_MAX);
    EXPECT_EQ(w, (std::vector<int32_t>{INT32_MIN, INT32_MIN}));
    const int32_t src[3] = {0, INT32_MAX, 1};
    int32_t dst[2];
    // src[0] does not enter the sums: dst gets the start 1 and then 1 + INT32_MAX, which wraps,
    // and src[2] goes into the return value alone. The source therefore needs count + 1 elements.
    EXPECT_EQ(RunningSumI32(dst, src, 2, 1), INT32_MIN + 1);
    EXPECT_EQ(FirstDifferenceI32(dst, src + 1, 2, INT32_MIN), 1);
    EXPECT_EQ(dst[0], -1);
}

TEST(IntegerRamps, HistoryKernelsAtTheirExamples) {
    std::vector<int32_t> values = {10, 10, 10};
    AddRampI32(values.data(), 3, 1, 2);
    EXPECT_EQ(values, (std::vector<int32_t>{11, 13, 15}));

    const int32_t src[4] = {100, 1, 2, 3};
    int32_t sums[3];
    EXPECT_EQ(RunningSumI32(sums, src, 3, 10), 16);
    EXPECT_EQ(std::vector<int32_t>(sums, sums + 3), (std::vector<int32_t>{10, 11, 13}));

    std::vector<int64_t> squares = {1, 4, 9, 16};
    int64_t p = 0, q = 0;
    std::vector<int64_t> second(4);
    // p carries the last input and q the last first difference. From zero history the first
    // differences are 1, 3, 5, 7, and differencing those gives 1, 2, 2, 2.
    SecondDifferenceI64(second.data(), squares.data(), 4, &p, &q);
    EXPECT_EQ(second, (std::vector<int64_t>{1, 2, 2, 2}));
    EXPECT_EQ(p, 16);
    EXPECT_EQ(q, 7);
    SecondDifferenceI64(second.data(), squares.data(), 0, &p, &q);
    EXPECT_EQ(p, 16);

    // In place.
    EXPECT_EQ(FirstDifferenceI64(squares.data(), squares.data(), 4, 0), 16);
    EXPECT_EQ(squares, (std::vector<int64_t>{1, 3, 5, 7}));
    EXPECT_EQ(FirstDifferenceI64(squares.data(), squares.data(), -1, 42), 42);
}

} // namespace
