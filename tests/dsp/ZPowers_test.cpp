/*
 * Checks cubes, fourth powers, two kinds of square root and sums of squares over several arrays.
 * The first tests use small worked values, aliased buffers and empty counts through the kernels
 * themselves. The later ones compare the bodies with the generic body, bit for bit except where a
 * fused multiply-add may round differently. Two tests use arrays past 8 MB, where the AVX-512
 * roots change the way they store, at various placements of the destination.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/ZPowers.h"
#include "tests/dsp/KernelTestSupport.h"

// The AVX-512 bodies built against the emulation layer (ZPowers_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
// These are declarations of functions with the same signatures as the kernels, so their addresses
// can be handed to the comparison helpers.
ZPowerFKernel SignedSqrtF, SqrtPositiveF;
ZPowerDKernel SignedSqrtD, SqrtPositiveD;
} // namespace kernels::avx512_emulated

namespace {

using L = long double;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Powers, ExamplesGiveTheirValues) {
    const float minusTwo[1] = {-2};
    float f[4];
    PowerOf4F(f, minusTwo, 1);
    EXPECT_EQ(f[0], 16);
    PowerOf3F(f, minusTwo, 1);
    EXPECT_EQ(f[0], -8);

    const float roots[3] = {-9, 9, -0.0f};
    SignedSqrtF(f, roots, 3);
    EXPECT_EQ(f[0], -3);
    EXPECT_EQ(f[1], 3);
    // This passes for either zero, so the sign is checked separately: the root of -0.0 must stay
    // -0.0.
    EXPECT_EQ(f[2], 0);
    EXPECT_TRUE(std::signbit(f[2]));

    const double positives[3] = {-9, kNaN, 0.25};
    double d[3];
    SqrtPositiveD(d, positives, 3);
    // Whatever is not above zero gives 0, and NaN counts among it.
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{0, 0, 0.5}));
}

TEST(Powers, SumsOfSquaresByArrayCount) {
    const float a[1] = {3}, b[1] = {4}, one[1] = {1}, two[1] = {2};
    float dst[1];
    // The sources come as an array of pointers, one per array: 3 * 3 + 4 * 4 = 25.
    const float* pair[2] = {a, b};
    SumOfSquaresF(dst, pair, 2, 1);
    EXPECT_EQ(dst[0], 25);
    const float* triple[3] = {one, two, two};
    SumOfSquaresF(dst, triple, 3, 1);
    EXPECT_EQ(dst[0], 9);
    // For one array the sum is 3 * 3 = 9, the value dst already holds from the call before.
    for (int32_t arrayCount : {0, -1, 1}) {
        SumOfSquaresF(dst, pair, arrayCount, 1);
        EXPECT_EQ(dst[0], 9) << arrayCount;
    }

    const double x[2] = {2, 3};
    const double* single[1] = {x};
    double scaled[2];
    SumOfSquaresScaledD(scaled, single, 1, 2, 0.5);
    // 2 * 2 * 0.5 = 2 and 3 * 3 * 0.5 = 4.5; with the same array passed four times the results are
    // four times as large.
    EXPECT_EQ(std::vector<double>(scaled, scaled + 2), (std::vector<double>{2, 4.5}));
    const double* four[4] = {x, x, x, x};
    SumOfSquaresScaledD(scaled, four, 4, 2, 0.5);
    EXPECT_EQ(std::vector<double>(scaled, scaled + 2), (std::vector<double>{8, 18}));
}

TEST(Powers, SumOfSquaresInPlaceOverTheFirstArray) {
    for (int32_t arrayCount : {1, 2, 3}) {
        // Set up anew for each count, because the call overwrites it. As it is also the first
        // source, each element must be read before its sum is stored.
        double acc[3] = {1, 2, 3};
        const double other[3] = {1, 1, 1};
        const double* arrays[3] = {acc, other, other};
        SumOfSquaresD(acc, arrays, arrayCount, 3);
        // Every further array is all ones and adds 1 to each sum: with three arrays the result is
        // 3, 6, 11.
        const double extra = arrayCount - 1;
        EXPECT_EQ(std::vector<double>(acc, acc + 3), (std::vector<double>{1 + extra, 4 + extra, 9 + extra}));
    }
    // With two arrays the second may be the destination too.
    float acc[2] = {3, 5};
    const float other[2] = {4, 12};
    const float* arrays[2] = {other, acc};
    SumOfSquaresF(acc, arrays, 2, 2);
    // 4 * 4 + 3 * 3 = 25 and 12 * 12 + 5 * 5 = 169.
    EXPECT_EQ(std::vector<float>(acc, acc + 2), (std::vector<float>{25, 169}));
}

TEST(Powers, CountOfZeroOrBelowWritesNothing) {
    // Guarded empty arrays fault on any access.
    kt::GuardedRegion region(64);
    float* dst = region.Place<float>(0, true);
    // All three sources point at the same empty place, so any load or store faults whatever the
    // array count.
    const float* arrays[3] = {dst, dst, dst};
    for (int32_t count : {0, -1}) {
        for (int32_t arrayCount : {3, 2, 1, 0}) {
            SumOfSquaresF(dst, arrays, arrayCount, count);
            SumOfSquaresScaledF(dst, arrays, arrayCount, count, 2.0f);
        }
        PowerOf3F(dst, dst, count);
        SignedSqrtF(dst, dst, count);
    }
}

// Compares the bodies of one precision's kernels; float and double share it. Emulated bodies are
// taken for the two roots only. Powers and roots contain no addition that could be fused with a
// product, so they must match the generic body exactly.
template <class T>
void ComparePowerBodies(const ZKernel<void(T*, const T*, int32_t)>& powerOf3,
                        const ZKernel<void(T*, const T*, int32_t)>& powerOf4,
                        const ZKernel<void(T*, const T*, int32_t)>& signedSqrt,
                        void (*emulatedSignedSqrt)(T*, const T*, int32_t),
                        const ZKernel<void(T*, const T*, int32_t)>& sqrtPositive,
                        void (*emulatedSqrtPositive)(T*, const T*, int32_t),
                        const ZKernel<void(T*, const T* const*, int32_t, int32_t)>& sumOfSquares,
                        const ZKernel<void(T*, const T* const*, int32_t, int32_t, T)>& sumOfSquaresScaled) {
    auto unary = [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n); };
    kt::CompareBodies<T>(powerOf3, nullptr, 1, unary, kt::Exact());
    kt::CompareBodies<T>(powerOf4, nullptr, 1, unary, kt::Exact());
    kt::CompareBodies<T>(signedSqrt, emulatedSignedSqrt, 1, unary, kt::Exact());
    kt::CompareBodies<T>(sqrtPositive, emulatedSqrtPositive, 1, unary, kt::Exact());

    // Covers counts below one, the small counts and four arrays. CompareBodies is asked for four
    // sources each time, because the lambdas fill four pointers whatever the count is.
    for (int32_t arrayCount : {-1, 0, 1, 2, 3, 4}) {
        auto sum = [arrayCount](auto* body, T* dst, T* const* src, int32_t n, const T*) {
            const T* arrays[4] = {src[0], src[1], src[2], src[3]};
            body(dst, arrays, arrayCount, n);
        };
        auto scaled = [arrayCount](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            const T* arrays[4] = {src[0], src[1], src[2], src[3]};
            body(dst, arrays, arrayCount, n, s[0]);
        };
        // Two arrays are the only count judged with a tolerance; the other counts must agree
        // exactly, so a body that fused them would fail.
        if (arrayCount == 2) {
            // The wide bodies fuse the second square onto the first.
            auto close = [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                const L x = in.sources[0][i], y = in.sources[1][i];
                return kt::CloseAsFused(ref, out, {x * x, y * y});
            };
            // The scale multiplies both squares, so it belongs in each term from which the allowed
            // difference is drawn.
            auto closeScaled = [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                const L x = in.sources[0][i], y = in.sources[1][i], s = in.scalars[0];
                return kt::CloseAsFused(ref, out, {x * x * s, y * y * s});
            };
            kt::CompareBodies<T>(sumOfSquares, nullptr, 4, sum, close);
            kt::CompareBodies<T>(sumOfSquaresScaled, nullptr, 4, scaled, closeScaled);
        } else {
            kt::CompareBodies<T>(sumOfSquares, nullptr, 4, sum, kt::Exact());
            kt::CompareBodies<T>(sumOfSquaresScaled, nullptr, 4, scaled, kt::Exact());
        }
    }
}

TEST(Powers, AllBodiesAgreeWithTheGenericBody) {
    ComparePowerBodies<float>(PowerOf3F, PowerOf4F, SignedSqrtF, &kernels::avx512_emulated::SignedSqrtF,
                              SqrtPositiveF, &kernels::avx512_emulated::SqrtPositiveF, SumOfSquaresF,
                              SumOfSquaresScaledF);
    ComparePowerBodies<double>(PowerOf3D, PowerOf4D, SignedSqrtD, &kernels::avx512_emulated::SignedSqrtD,
                               SqrtPositiveD, &kernels::avx512_emulated::SqrtPositiveD, SumOfSquaresD,
                               SumOfSquaresScaledD);
}

TEST(Powers, RootsOfArraysLargerThanTheCachesMatchTheGenericBody) {
    // The AVX-512 bodies align their stores to 64 bytes and stream outputs of
    // 8 MB and more; a few offsets of the destination, separate and in place.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 21;
    kt::GuardedRegion dstRegion(sizeof(float) * (n + 16)), srcRegion(sizeof(float) * n);
    std::mt19937 rng(17);
    std::vector<float> src(n), ref(n);
    for (auto& v : src)
        v = kt::AwkwardValue<float>(rng);
    // The reference is made once, from src and not from the guarded buffers, which the runs below
    // overwrite.
    kernels::generic::SignedSqrtF(ref.data(), src.data(), n);
    for (int32_t offset : {0, 1, 5, 15}) {
        for (bool inPlace : {false, true}) {
            for (const auto& wide : kt::WideBodies(SignedSqrtF, &kernels::avx512_emulated::SignedSqrtF)) {
                float* dst = dstRegion.Place<float>(n + offset, true) + offset;
                float* in = inPlace ? dst : srcRegion.Place<float>(n, true);
                // Copied afresh for every run, since an in-place run replaces its own input.
                std::copy(src.begin(), src.end(), in);
                wide.body(dst, in, n);
                // Keeps the index of the first difference, or -1 for none. A failure then prints
                // one number and not two million values.
                int64_t first = -1;
                for (int32_t i = 0; i < n && first < 0; ++i) {
                    if (!kt::Identical(dst[i], ref[i])) first = i;
                }
                EXPECT_EQ(first, -1) << wide.label << " offset " << offset << " in place " << inPlace;
            }
        }
    }
}

TEST(Powers, RootsOfArraysLargerThanTheCachesAtByteOffsetsMatchTheGenericBody) {
    // Destinations off their element boundary are never on a 64-byte one:
    // the AVX-512 bodies must store them the ordinary way.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 21;
    // Half as many doubles take the same room: 1048586 * 8 bytes is still 80 bytes past 8 MB. They
    // therefore also fit in the regions below, which are sized in floats.
    const int32_t nD = n / 2;
    kt::GuardedRegion dstRegion(sizeof(float) * (n + 16)), srcRegion(sizeof(float) * n);
    std::mt19937 rng(18);
    std::vector<float> src(n), ref(n);
    std::vector<double> srcD(nD), refD(nD);
    for (auto& v : src)
        v = kt::AwkwardValue<float>(rng);
    for (auto& v : srcD)
        v = kt::AwkwardValue<double>(rng);
    kernels::generic::SignedSqrtF(ref.data(), src.data(), n);
    kernels::generic::SqrtPositiveD(refD.data(), srcD.data(), nD);
    // Offsets of 1 to 3 bytes are multiples of neither 4 nor 8, so no number of whole elements
    // ever brings the destination to a 64-byte boundary.
    for (int32_t offset = 1; offset <= 3; ++offset) {
        for (const auto& wide : kt::WideBodies(SignedSqrtF, &kernels::avx512_emulated::SignedSqrtF)) {
            auto* dst = (float*)kt::PlaceAtByteOffset<float>(dstRegion, n, offset);
            float* in = srcRegion.Place<float>(n, true);
            std::copy(src.begin(), src.end(), in);
            wide.body(dst, in, n);
            // The helper does the comparison, because reading dst[i] through a misaligned float
            // pointer is undefined in C++.
            EXPECT_EQ(kt::FirstDifferenceAt(dst, ref), -1) << wide.label << " byte offset " << offset;
        }
        // The same for double, with the root that turns negative inputs into 0.
        for (const auto& wide : kt::WideBodies(SqrtPositiveD, &kernels::avx512_emulated::SqrtPositiveD)) {
            auto* dst = (double*)kt::PlaceAtByteOffset<double>(dstRegion, nD, offset);
            double* in = srcRegion.Place<double>(nD, true);
            std::copy(srcD.begin(), srcD.end(), in);
            wide.body(dst, in, nD);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, refD), -1) << wide.label << " byte offset " << offset;
        }
    }
}

} // namespace
