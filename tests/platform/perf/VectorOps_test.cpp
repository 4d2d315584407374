/*
 * Checks the vector routines on small arrays whose results can be worked out by hand, mostly with
 * exact comparison. Sources come before the destination and the length comes after it; the
 * in-place forms use one array as both input and output. The cases fix the behaviour at the edges:
 * lengths of zero or below, overlapping copies, NaN, values too large for float, and windows of a
 * single sample.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/perf/VectorOps.h"

namespace {

using namespace platform;

TEST(VectorOps, LengthOfZeroOrBelowTouchesNothing) {
    std::vector<float> f(4, 7.0f), g(4, 7.0f);
    std::vector<double> d(4, 7.0), e(4, 7.0);
    for (int32_t len : {0, -1}) {
        VectorCopyF(g.data(), f.data(), len);
        VectorZeroF(f.data(), len);
        VectorZeroD(d.data(), len);
        VectorSetF(1.0f, f.data(), len);
        VectorMulScalarInPlaceD(2.0, d.data(), len);
        VectorSquareF(g.data(), f.data(), len);
        VectorAddProductD(e.data(), e.data(), d.data(), len);
        // A threshold of 100 would raise the sevens if even one element were visited.
        VectorThresholdBelowInPlaceF(f.data(), len, 100.0f);
        VectorExpD(e.data(), d.data(), len);
        WindowHannF(g.data(), f.data(), len);
        EXPECT_EQ(VectorSumF(f.data(), len), 0.0f);
        EXPECT_EQ(VectorDotProductD(d.data(), e.data(), len), 0.0);
    }
    EXPECT_EQ(f, std::vector<float>(4, 7.0f));
    EXPECT_EQ(d, std::vector<double>(4, 7.0));
}

TEST(VectorOps, SetCopyAndZero) {
    std::vector<double> d = {-0.0, 1, 2, 3, 4};
    VectorZeroD(d.data(), 2);
    EXPECT_FALSE(std::signbit(d[0])); // +0, not the old -0
    EXPECT_EQ(d[2], 2);
    // Copies may overlap.
    VectorCopyD(d.data() + 1, d.data() + 2, 3);
    // After the zeroing d is {0, 0, 2, 3, 4}, and the copy moves {0, 2, 3} up by one place. A
    // plain forward loop would read elements it had already overwritten and leave {0, 0, 0, 0, 0}.
    EXPECT_EQ(d, (std::vector<double>{0, 0, 0, 2, 3}));
    std::vector<float> f(5);
    VectorSetF(-2.5f, f.data(), 5);
    EXPECT_EQ(f, std::vector<float>(5, -2.5f));
}

TEST(VectorOps, ScalesSquaresAndProducts) {
    std::vector<float> f = {1, -2, 3};
    std::vector<float> out(3);
    VectorMulScalarF(f.data(), 2.0f, out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{2, -4, 6}));
    VectorSquareInPlaceF(f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{1, 4, 9}));
    // The second array is both factor and destination: {2, -4, 6} times {1, 4, 9} gives {2, -16,
    // 54}.
    VectorMulInPlaceF(out.data(), f.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{2, -16, 54}));

    std::vector<double> acc = {1, 1, 1};
    const std::vector<double> a = {2, 3, 4};
    // The products are added to what acc holds, so its first element becomes 1 + 2 * 2 = 5;
    // VectorSquareD below overwrites instead.
    VectorAddProductD(a.data(), a.data(), acc.data(), 3);
    EXPECT_EQ(acc, (std::vector<double>{5, 10, 17}));
    VectorSquareD(a.data(), acc.data(), 3);
    EXPECT_EQ(acc, (std::vector<double>{4, 9, 16}));
}

TEST(VectorOps, FloatSumsAccumulateInDouble) {
    // 2^24 + 1 + 1 ... in float would stay at 2^24.
    std::vector<float> v(101, 1.0f);
    v[0] = 16777216.0f;
    // The total, 2^24 + 100, is even and so still exact as a float; only the running sum needs the
    // wider type.
    EXPECT_EQ(VectorSumF(v.data(), 101), 16777316.0f);
    EXPECT_EQ(VectorDotProductF(v.data() + 1, v.data() + 1, 100), 100.0f);
    const std::vector<double> d = {0.5, 0.25, -1};
    EXPECT_EQ(VectorSumD(d.data(), 3), -0.25);
    EXPECT_EQ(VectorDotProductD(d.data(), d.data(), 3), 1.3125);
}

TEST(VectorOps, ThresholdExpAndConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> f = {-1, 0.5f, nan, 2};
    VectorThresholdBelowInPlaceF(f.data(), 4, 0.75f);
    EXPECT_EQ(f[0], 0.75f);
    EXPECT_EQ(f[1], 0.75f);
    // A NaN is neither raised to the threshold nor replaced.
    EXPECT_TRUE(std::isnan(f[2]));
    EXPECT_EQ(f[3], 2);

    std::vector<double> e = {0, 1, -1};
    VectorExpD(e.data(), e.data(), 3);
    EXPECT_EQ(e, (std::vector<double>{1, std::exp(1.0), std::exp(-1.0)}));

    const std::vector<double> wide = {1e300, -1e300, 0.1, std::numeric_limits<double>::infinity()};
    std::vector<float> narrow(4);
    VectorConvertDToF(wide.data(), narrow.data(), 4);
    // Values beyond the float range, infinity included, are clamped to the largest finite float of
    // their sign. A bare cast of 1e300 would be undefined behaviour.
    EXPECT_EQ(narrow, (std::vector<float>{FLT_MAX, -FLT_MAX, 0.1f, FLT_MAX}));
    std::vector<double> back(4);
    VectorConvertFToD(narrow.data(), back.data(), 4);
    // Widening does not bring back the digits lost on the way to float, so the result is 0.1f and
    // not 0.1.
    EXPECT_EQ(back[2], (double)0.1f);
}

// Applies a window to samples that are all one, so the output is the window's own coefficients.
// The Blackman window takes an extra parameter and cannot be passed here.
std::vector<float> Window(void (*apply)(const float*, float*, int32_t), int32_t n) {
    std::vector<float> ones(n, 1.0f), out(n);
    apply(ones.data(), out.data(), n);
    return out;
}

TEST(VectorOps, WindowsAreSymmetricWithTheirShapes) {
    const std::vector<float> hann = Window(&WindowHannF, 9);
    EXPECT_EQ(hann[0], 0);
    EXPECT_EQ(hann[8], 0);
    EXPECT_EQ(hann[4], 1);
    // With 9 samples the angle at index 2 is 2 * pi * 2 / 8 = pi / 2, so the value is 0.5 - 0.5 *
    // cos(pi / 2) = 0.5.
    EXPECT_FLOAT_EQ(hann[2], 0.5f);

    const std::vector<float> bartlett = Window(&WindowBartlettF, 5);
    EXPECT_EQ(bartlett, (std::vector<float>{0, 0.5f, 1, 0.5f, 0}));

    std::vector<float> blackman(9, 1.0f);
    WindowBlackmanF(blackman.data(), blackman.data(), 9, -0.16);
    EXPECT_EQ(blackman[0], 0); // never a tiny negative
    EXPECT_FLOAT_EQ(blackman[4], 1.0f);
    // The weights follow from the -0.16 passed in: 0.42 is (1 - 0.16) / 2 and 0.08 is 0.16 / 2. At
    // index 2 this comes to 0.42 - 0 - 0.08 = 0.34.
    EXPECT_FLOAT_EQ(blackman[2], (float)(0.42 - 0.5 * std::cos(M_PI / 2) + 0.08 * std::cos(M_PI)));

    for (auto* apply : {&WindowHannF, &WindowBartlettF}) {
        const std::vector<float> w = Window(apply, 1000);
        // The two halves must match bit for bit, not just nearly, also for an even length that has
        // no middle sample.
        for (int i = 0; i < 1000; ++i)
            EXPECT_EQ(w[i], w[999 - i]) << i;
        // A single sample keeps its value; the usual formula would divide by n - 1 = 0.
        EXPECT_EQ(Window(apply, 1), std::vector<float>{1.0f});
    }

    // The window scales the samples it is given, in place too.
    std::vector<float> samples = {2, 2, 2};
    // The coefficients for 3 samples are {0, 1, 0}, which turns {2, 2, 2} into {0, 2, 0}.
    WindowHannF(samples.data(), samples.data(), 3);
    EXPECT_EQ(samples, (std::vector<float>{0, 2, 0}));
}

} // namespace
