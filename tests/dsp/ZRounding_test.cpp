/*
 * Checks the rounding kernels (truncate, floor, ceiling, nearest, fraction) and the remainder
 * kernels. Worked examples come first, then nearest rounding is held to std::round over a wide
 * sample of values, and finally the bodies are compared with the generic one, in place as well for
 * the one-input kernels. Nearest rounding also has emulated AVX-512 bodies, which are declared
 * here and handed to the helpers as an extra body beside the kernel's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/ZRounding.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// The kernel type is a function type, so this declares a function, not a variable, and its address
// can be passed where the helpers expect a body.
ZRoundFKernel RoundF;
ZRoundDKernel RoundD;
} // namespace kernels::avx512_emulated

namespace {

// Taking src by value lets callers pass a braced list, and the separate dst means these runs are
// never in place.
template <class F> std::vector<float> Rounded(F* body, std::vector<float> src) {
    std::vector<float> dst(src.size());
    body(dst.data(), src.data(), (int32_t)src.size());
    return dst;
}

TEST(Rounding, ExamplesOnEveryBody) {
    const std::vector<float> halves = {-2.5f, 2.5f};
    for (auto& b : kt::AllBodies(TruncF))
        EXPECT_EQ(Rounded(b.body, halves), (std::vector<float>{-2, 2})) << b.label;
    for (auto& b : kt::AllBodies(FloorF))
        EXPECT_EQ(Rounded(b.body, halves), (std::vector<float>{-3, 2})) << b.label;
    for (auto& b : kt::AllBodies(CeilF))
        EXPECT_EQ(Rounded(b.body, halves), (std::vector<float>{-2, 3})) << b.label;
    // The halves 2.5 and -0.5 go away from zero, to 3 and -1; rounding halves to even would give 2
    // and -0.
    for (auto& b : kt::AllBodies(RoundF, &kernels::avx512_emulated::RoundF))
        EXPECT_EQ(Rounded(b.body, {2.4f, 2.6f, -2.6f, 2.5f, -0.5f}), (std::vector<float>{2, 3, -3, 3, -1}))
            << b.label;
    // The fraction is x - floor(x), so -0.25 gives -0.25 + 1 = 0.75. For -1e-8 the exact result
    // lies just under 1 and rounds to 1.0f, so callers cannot rely on a fraction below 1.
    for (auto& b : kt::AllBodies(FractionF))
        EXPECT_EQ(Rounded(b.body, {-0.25f, 3.0f, -1e-8f}), (std::vector<float>{0.75f, 0, 1.0f})) << b.label;
    // The sign of zero is kept.
    for (auto* kernel : {&TruncF, &CeilF, &RoundF}) {
        for (auto& b : kt::AllBodies(*kernel))
            EXPECT_TRUE(kt::SameBits(Rounded(b.body, {-0.3f})[0], -0.0f)) << kernel->Name() << " " << b.label;
    }
    // The remainder takes the sign of the dividend, whatever the divisor's sign: -7 by 3 gives -1,
    // and 7 by either 3 or -3 gives 1. A divisor of zero yields NaN.
    for (auto& b : kt::AllBodies(ModScalarF)) {
        std::vector<float> src = {-7, 7, 5.5f}, dst(3);
        b.body(dst.data(), src.data(), 3, 3.0f);
        EXPECT_EQ(dst[0], -1) << b.label;
        EXPECT_EQ(dst[1], 1) << b.label;
        b.body(dst.data(), src.data(), 3, -3.0f);
        EXPECT_EQ(dst[1], 1) << b.label;
        b.body(dst.data(), src.data(), 3, 2.0f);
        EXPECT_EQ(dst[2], 1.5f) << b.label;
        b.body(dst.data(), src.data(), 3, 0.0f);
        EXPECT_TRUE(std::isnan(dst[0])) << b.label;
    }
    for (auto& b : kt::AllBodies(ModArrayD)) {
        double values[3] = {5, 5, 5};
        const double divisors[3] = {2, 3, 4};
        b.body(values, values, divisors, 3); // in place
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 1})) << b.label;
    }
}

TEST(Rounding, HalvesGoAwayFromZeroAtEveryPositionAndCount) {
    // Formerly the wide bodies sent halves inside whole vector blocks to the
    // even neighbour and halves in the tail away from zero.
    std::vector<double> halves;
    // 4503599627370495.5 is 2^52 - 0.5, the largest double that still has a fractional half.
    for (double h : {0.5, 1.5, 2.5, 3.5, 4503599627370495.5})
        halves.insert(halves.end(), {h, -h});
    for (int32_t count = 1; count <= 40; ++count) {
        std::vector<double> src((size_t)count), dst((size_t)count);
        // Adding count rotates the list of ten values, so a given position holds a different half
        // from one count to the next.
        for (int32_t i = 0; i < count; ++i)
            src[(size_t)i] = halves[(size_t)(i + count) % halves.size()];
        for (auto& b : kt::AllBodies(RoundD, &kernels::avx512_emulated::RoundD)) {
            b.body(dst.data(), src.data(), count);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(dst[(size_t)i], std::round(src[(size_t)i]))
                    << b.label << " count " << count << " at " << i;
        }
    }
}

TEST(Rounding, RoundMatchesTheMathsLibraryAcrossTheFloatRange) {
    // Every 4099th bit pattern, and every float within 64 steps of the
    // halves and integers below 2^24 that matter most.
    std::vector<float> src;
    // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
    // would not end. The patterns include NaNs and both signs.
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 4099) {
        float v;
        const uint32_t b32 = (uint32_t)bits;
        std::memcpy(&v, &b32, 4);
        src.push_back(v);
    }
    // The neighbours catch shortcuts such as adding 0.5 and truncating: for the float just below
    // 0.5 the sum rounds up to 1, while the right answer is 0. 8388607.5 is the last float with a
    // half.
    for (float center : {0.5f, 1.0f, 1.5f, 2.5f, 1023.5f, 4194303.5f, 8388607.5f, 8388608.0f, 16777216.0f}) {
        float up = center, down = center;
        for (int i = 0; i < 64; ++i) {
            src.insert(src.end(), {up, -up, down, -down});
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, 0.0f);
        }
    }
    std::vector<float> expected(src.size()), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        expected[i] = std::round(src[i]);
    for (auto& b : kt::AllBodies(RoundF, &kernels::avx512_emulated::RoundF)) {
        b.body(dst.data(), src.data(), (int32_t)src.size());
        EXPECT_EQ(kt::FirstDifferenceAt(dst.data(), expected), -1) << b.label;
    }
}

// The first comparison reads a separate source. The second asks for no sources and passes dst as
// both output and input, so its prior contents are what gets rounded.
template <class T, class F> void CompareUnary(const ZKernel<F>& kernel, F* emulated = nullptr) {
    kt::CompareBodies<T>(
        kernel, emulated, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n); }, kt::Exact());
    // In place.
    kt::CompareBodies<T>(
        kernel, emulated, 0, [](auto* body, T* dst, T* const*, int32_t n, const T*) { body(dst, dst, n); },
        kt::Exact());
}

TEST(Rounding, AllBodiesAgreeWithTheGenericBody) {
    CompareUnary<float>(RoundF, &kernels::avx512_emulated::RoundF);
    CompareUnary<double>(RoundD, &kernels::avx512_emulated::RoundD);
    CompareUnary<float>(TruncF);
    CompareUnary<double>(TruncD);
    CompareUnary<float>(FloorF);
    CompareUnary<double>(FloorD);
    CompareUnary<float>(CeilF);
    CompareUnary<double>(CeilD);
    CompareUnary<float>(FractionF);
    CompareUnary<double>(FractionD);
    // The remainder kernels take a divisor, as a scalar here and as a second array further down,
    // so they do not fit CompareUnary.
    kt::CompareBodies<float>(
        ModScalarF, nullptr, 1,
        [](auto* body, float* dst, float* const* src, int32_t n, const float* s) {
            body(dst, src[0], n, s[0]);
        },
        kt::Exact());
    kt::CompareBodies<double>(
        ModScalarD, nullptr, 1,
        [](auto* body, double* dst, double* const* src, int32_t n, const double* s) {
            body(dst, src[0], n, s[0]);
        },
        kt::Exact());
    kt::CompareBodies<float>(
        ModArrayF, nullptr, 2,
        [](auto* body, float* dst, float* const* src, int32_t n, const float*) {
            body(dst, src[0], src[1], n);
        },
        kt::Exact());
    kt::CompareBodies<double>(
        ModArrayD, nullptr, 2,
        [](auto* body, double* dst, double* const* src, int32_t n, const double*) {
            body(dst, src[0], src[1], n);
        },
        kt::Exact());
}

TEST(Rounding, LargeArraysAtByteOffsetsMatchTheGenericBody) {
    // Large outputs are streamed only from a real 32- or 64-byte boundary.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 21;
    kt::GuardedRegion dstRegion(sizeof(float) * (n + 16)), srcRegion(sizeof(float) * n);
    std::mt19937 rng(31);
    float* in = srcRegion.Place<float>(n, true);
    for (int32_t i = 0; i < n; ++i)
        in[i] = kt::AwkwardValue<float>(rng) * 0.001f;
    std::vector<float> ref(n);
    kernels::generic::RoundF(ref.data(), in, n);
    for (int32_t offset : {0, 1, 2, 4, 12}) {
        for (const auto& wide : kt::WideBodies(RoundF, &kernels::avx512_emulated::RoundF)) {
            // Placing n + 4 floats leaves 16 spare bytes, so even an offset of 12 keeps the output
            // inside the region. Offsets 4 and 12 move by whole floats and can still reach a
            // vector boundary after some elements; 1 and 2 cannot.
            auto* dst = (float*)((char*)dstRegion.Place<float>(n + 4, true) + offset);
            wide.body(dst, in, n);
            EXPECT_EQ(kt::FirstDifferenceAt(dst, ref), -1) << wide.label << " byte offset " << offset;
        }
    }
}

} // namespace
