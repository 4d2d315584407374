/*
 * Checks the moving average and the moving norm, first on short arrays worked out by hand, then on
 * random arrays against a direct long double sum over every window. Near the ends a window is cut
 * to the array, but the divisor stays the full window length, so results fade there. The last
 * argument of the average, when 1, turns negative results into 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/ZMovingWindows.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

// The box filter of the definition, in long double: window j - w/2 .. j +
// (w - w/2) - 1 cut to the array, divisor w.
template <class T> std::vector<long double> Box(const std::vector<T>& src, int32_t w, bool squares) {
    // An even window leans to the left: w = 2 covers j - 1 and j, while w = 5 covers j - 2 to j +
    // 2.
    const int32_t n = (int32_t)src.size(), h = w / 2, f = w - h;
    std::vector<long double> out((size_t)n);
    for (int32_t j = 0; j < n; ++j) {
        long double sum = 0;
        for (int32_t k = std::max(0, j - h); k <= std::min(n - 1, j + f - 1); ++k)
            sum += squares ? (long double)src[(size_t)k] * src[(size_t)k] : (long double)src[(size_t)k];
        // The root is divided by w, and not the sum before the root, so a window of one value c
        // repeated gives |c| / sqrt(w).
        out[(size_t)j] = squares ? std::sqrt(std::max(sum, 0.0L)) / w : sum / w;
    }
    return out;
}

TEST(MovingWindows, SmallWindowsAndShortArrays) {
    const std::vector<float> src = {3, -6, 9, 12, -15};
    for (auto& b : kt::AllBodies(MovingAverageF)) {
        std::vector<float> dst(5);
        b.body(dst.data(), src.data(), 5, 1, 0);
        EXPECT_EQ(dst, src) << b.label;
        b.body(dst.data(), src.data(), 5, 2, 0);
        // The first window holds only 3, giving 3 / 2 = 1.5; the next is (3 - 6) / 2 = -1.5.
        EXPECT_EQ(dst, (std::vector<float>{1.5f, -1.5f, 1.5f, 10.5f, -1.5f})) << b.label;
        b.body(dst.data(), src.data(), 5, 3, 0);
        EXPECT_EQ(dst, (std::vector<float>{-1, 2, 5, 2, -1})) << b.label;
        b.body(dst.data(), src.data(), 5, 3, 1);
        // Same window as before, with the -1 at each end raised to 0.
        EXPECT_EQ(dst, (std::vector<float>{0, 2, 5, 2, 0})) << b.label;
        // Shorter than the window: count 2 and 4 with w = 5.
        b.body(dst.data(), src.data(), 2, 5, 0);
        // Both windows cover the whole array, so each result is (3 - 6) / 5.
        EXPECT_FLOAT_EQ(dst[0], -0.6f) << b.label;
        EXPECT_FLOAT_EQ(dst[1], -0.6f) << b.label;
        b.body(dst.data(), src.data(), 4, 5, 0);
        EXPECT_FLOAT_EQ(dst[3], 3.0f) << b.label; // (-6 + 9 + 12) / 5: src[0] has left
    }
    for (auto& b : kt::AllBodies(MovingNormD)) {
        const std::vector<double> d = {3, -4, 0, -2};
        std::vector<double> dst(4);
        // A window of one element gives the absolute value.
        b.body(dst.data(), d.data(), 4, 1);
        EXPECT_EQ(dst, (std::vector<double>{3, 4, 0, 2})) << b.label;
        // A constant c gives |c| / sqrt(w) in the middle.
        const std::vector<double> c(20, -3.0);
        std::vector<double> out(20);
        b.body(out.data(), c.data(), 20, 9);
        // The window is elements 6 to 14, clear of both ends: sqrt(9 * 9) / 9 = 1.
        EXPECT_NEAR(out[10], 1.0, 1e-15) << b.label;
    }
    for (auto& b : kt::AllBodies(MovingAverageD)) {
        const std::vector<double> negative(30, -0.25);
        std::vector<double> dst(30);
        b.body(dst.data(), negative.data(), 30, 4, 1);
        EXPECT_EQ(dst, std::vector<double>(30, 0.0)) << b.label;
        b.body(dst.data(), negative.data(), 30, 4, 0);
        // Sums of -0.25 are exact in binary, so even a running sum that adds and removes elements
        // must give exactly -0.25.
        EXPECT_EQ(dst[10], -0.25) << b.label;
    }
}

// A window below 1 or an empty count writes nothing (and reads nothing:
// the source sits against a guard page).
TEST(MovingWindows, WindowsBelowOneWriteNothing) {
    kt::GuardedRegion region(64);
    float* src = region.Place<float>(4, true);
    for (int i = 0; i < 4; ++i)
        src[i] = (float)i;
    for (auto& b : kt::AllBodies(MovingAverageF)) {
        // Pairs of count and window. Only the first entry names std::pair; the others take their
        // type from it.
        for (auto [count, w] : {std::pair{4, 0}, {4, -3}, {0, 3}, {-1, 3}}) {
            // The 7s are a marker, and any write would replace at least one of them.
            std::vector<float> dst(4, 7.0f);
            b.body(dst.data(), src, count, w, 1);
            EXPECT_EQ(dst, std::vector<float>(4, 7.0f)) << b.label << " " << count << " " << w;
        }
    }
    for (auto& b : kt::AllBodies(MovingNormF)) {
        std::vector<float> dst(4, 7.0f);
        b.body(dst.data(), src, 4, 0);
        // The smallest int32_t: computing -w or w - 1 before rejecting it would overflow.
        b.body(dst.data(), src, 4, INT32_MIN);
        EXPECT_EQ(dst, std::vector<float>(4, 7.0f)) << b.label;
    }
}

// Random arrays of every length around the window against the box filter,
// in every body; also windows far larger than the array.
TEST(MovingWindows, AgreeWithTheBoxFilter) {
    std::mt19937 rng(17);
    for (int32_t w : {1, 2, 3, 4, 7, 16, 33}) {
        // The lengths sit just below, at and above the windows 16 and 33, where the full windows
        // in the middle first appear. With w = 33 and n = 5 every window is cut on both sides.
        for (int32_t n : {1, 2, 5, 15, 16, 17, 32, 33, 34, 100}) {
            std::vector<float> src((size_t)n);
            for (float& v : src)
                v = std::uniform_real_distribution<float>(-1, 1)(rng);
            // Computed once per pair of w and n and shared by the bodies below.
            const auto average = Box(src, w, false), norm = Box(src, w, true);
            for (auto& b : kt::AllBodies(MovingAverageF)) {
                std::vector<float> dst((size_t)n);
                b.body(dst.data(), src.data(), n, w, 0);
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_NEAR(dst[(size_t)j], average[(size_t)j], 1e-6)
                        << b.label << " w " << w << " n " << n;
            }
            for (auto& b : kt::AllBodies(MovingNormF)) {
                std::vector<float> dst((size_t)n);
                b.body(dst.data(), src.data(), n, w);
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_NEAR(dst[(size_t)j], norm[(size_t)j], 1e-6) << b.label << " w " << w << " n " << n;
            }
            // Widening float to double is exact, so the norm computed from src is also the
            // reference for the double kernel, here with a much tighter tolerance.
            const std::vector<double> srcD(src.begin(), src.end());
            for (auto& b : kt::AllBodies(MovingNormD)) {
                std::vector<double> dst((size_t)n);
                b.body(dst.data(), srcD.data(), n, w);
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_NEAR(dst[(size_t)j], norm[(size_t)j], 1e-13)
                        << b.label << " w " << w << " n " << n;
            }
        }
    }
}

} // namespace
