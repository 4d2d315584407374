/*
 * Checks two kernels and a helper built on exponentials. The first turns pairs (a, b) into (e^a
 * cos b, e^a sin b); the second multiplies spectrum bins by a gain that grows by a given number of
 * decibels per octave above 20 Hz; the helper multiplies by a power whose base is raised to at
 * least one. Known values are checked in each body, and wide bodies are then compared with the
 * generic one within error bounds. The block steps, which handle only whole groups, are also
 * called directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZExponentials.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
ZComplexExpKernel ComplexExpF;
ZSpectralTiltKernel SpectralTiltF;
// Indices count floats, not pairs. The step starts at *done, writes the new index back there and
// returns it too.
int32_t ComplexExpGroupsAVX512(float* dst, const float* src, int32_t* done, int32_t end);
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

using GroupStep = int32_t(float*, const float*, int32_t*, int32_t);

// The block steps this processor can run, and the emulated AVX-512 one.
std::vector<std::pair<const char*, GroupStep*>> GroupSteps() {
    std::vector<std::pair<const char*, GroupStep*>> steps;
    // The level is tested first because running these instructions on a processor without them
    // would fault; the emulated step needs no such test.
    if (GetCPULevel() >= 8) steps.push_back({"avx2", kernels::avx2::ComplexExpGroupsAVX2});
    if (GetCPULevel() >= 9) steps.push_back({"avx512", kernels::avx512::ComplexExpGroupsAVX512});
    steps.push_back({"avx512 emulated", emulated::ComplexExpGroupsAVX512});
    return steps;
}

// Pairs (a, b) at the front of `pad` pairs of (0, 0), so the wide bodies
// take them in a group.
std::vector<float> Padded(std::vector<float> pairs, size_t pad = 8) {
    pairs.resize(pairs.size() + 2 * pad, 0.0f);
    return pairs;
}

std::vector<float> Exp(ZComplexExpKernel* body, const std::vector<float>& src) {
    // The fill value 99 makes a result that was not written stand out.
    std::vector<float> dst(src.size(), 99.0f);
    body(dst.data(), src.data(), (int32_t)(src.size() / 2));
    return dst;
}

TEST(ComplexExp, SpotValuesInEveryBody) {
    const float halfPi = 1.5707964f;
    // Without padding there are five pairs, one more than a group of four; with eight zero pairs
    // behind them the fifth can be part of a full group as well.
    for (size_t pad : {size_t(0), size_t(8)}) {
        for (auto& b : kt::AllBodies(ComplexExpF, &emulated::ComplexExpF)) {
            const auto y = Exp(b.body, Padded({0, 0, 0, halfPi, 1, 0, -2, 3.0f, 0, -halfPi}, pad));
            EXPECT_EQ(y[0], 1.0f) << b.label;
            EXPECT_EQ(y[1], 0.0f) << b.label;
            // Not zero, because the float nearest to half pi lies slightly above it and its cosine
            // is about -4.37e-8.
            EXPECT_NEAR(y[2], -4.371139e-8f, 1e-13) << b.label;
            EXPECT_NEAR(y[3], 1.0f, 6e-8) << b.label;
            EXPECT_NEAR(y[4], 2.7182817f, 3e-7) << b.label;
            EXPECT_EQ(y[5], 0.0f) << b.label;
            EXPECT_NEAR(y[6], std::exp(-2.0) * std::cos(3.0), 1e-7) << b.label;
            EXPECT_NEAR(y[7], std::exp(-2.0) * std::sin(3.0), 1e-7) << b.label;
            EXPECT_NEAR(y[9], -1.0f, 6e-8) << b.label;
        }
    }
}

// Exponents past 87.3, NaN and huge imaginary parts, as each body may give
// them: the AVX2 groups overflow at 87.3, the others where single precision
// does; the groups give (e, +-0 e) beyond |b| = 1.69e9.
TEST(ComplexExp, SpecialValuesPerBody) {
    const std::vector<float> src =
        Padded({88.0f, 0, -88.0f, 0, NAN, 1, 0, NAN, 0, 2e9f, 0, -3e9f, INFINITY, 0, -INFINITY, 1});
    for (auto& b : kt::AllBodies(ComplexExpF, &emulated::ComplexExpF)) {
        const auto y = Exp(b.body, src);
        const std::string label = b.label;
        if (label == "avx2") {
            // e^88 is about 1.65e38 and still fits in a float, yet the AVX2 groups already give
            // infinity here, and zero for -88.
            EXPECT_EQ(y[0], INFINITY);
            EXPECT_EQ(y[2], 0.0f);
        } else {
            EXPECT_FLOAT_EQ(y[0], std::exp(88.0f)) << label;
            EXPECT_FLOAT_EQ(y[2], std::exp(-88.0f)) << label;
        }
        EXPECT_TRUE(std::isnan(y[4]) && std::isnan(y[5])) << label;
        EXPECT_TRUE(std::isnan(y[6]) && std::isnan(y[7])) << label;
        if (label == "generic") {
            // Both 2e9 and -3e9 are exact in float, so the double functions get the very same
            // argument and the small tolerance holds.
            EXPECT_NEAR(y[8], std::cos(2e9), 1e-6);
            EXPECT_NEAR(y[9], std::sin(2e9), 1e-6);
            EXPECT_NEAR(y[11], std::sin(-3e9), 1e-6);
        } else {
            EXPECT_EQ(y[8], 1.0f) << label;
            // Zero compares equal to minus zero, so the sign bit is tested separately: it must
            // follow the sign of b.
            EXPECT_TRUE(y[9] == 0 && !std::signbit(y[9])) << label;
            EXPECT_EQ(y[10], 1.0f) << label;
            EXPECT_TRUE(y[11] == 0 && std::signbit(y[11])) << label;
        }
        // Only the real part is checked for an infinite a with b = 0.
        EXPECT_EQ(y[12], INFINITY) << label;
        EXPECT_EQ(y[14], 0.0f) << label;
        EXPECT_EQ(y[15], 0.0f) << label;
    }
}

// The block step does whole groups only, from *done on, and touches nothing
// past the index it reports.
TEST(ComplexExp, BlockStepReportsTheIndexReached) {
    for (auto [label, step] : GroupSteps()) {
        // Starts 2 and 6 are not multiples of a group, so groups must be counted from *done and
        // not from index 0.
        for (int32_t start : {0, 2, 6}) {
            for (int32_t end = start; end <= start + 70; end += 2) {
                // For inputs of 0.5 the results are about 1.45 and 0.79, so a float that still
                // holds -7 was not written. Four extra floats catch writes past the end.
                std::vector<float> src((size_t)end, 0.5f), dst((size_t)end + 4, -7.0f);
                int32_t done = start;
                const int32_t reached = step(dst.data(), src.data(), &done, end);
                // Eight floats make a group: from 6 to 24 there are 18 floats, so two groups are
                // done and the index reached is 22.
                const int32_t expected = start + (end - start) / 8 * 8;
                EXPECT_EQ(reached, expected) << label << " " << start << ".." << end;
                EXPECT_EQ(done, expected) << label;
                for (int32_t i = 0; i < (int32_t)dst.size(); ++i) {
                    const bool inside = i >= start && i < expected;
                    // Fails both for a float missed inside the range and for one written outside
                    // it.
                    if (inside != (dst[(size_t)i] != -7.0f)) {
                        ADD_FAILURE() << label << " " << start << ".." << end << " float " << i;
                        break;
                    }
                }
            }
        }
    }
}

// Ordinary inputs at every count: the wide bodies within a few units in the
// last place of exp(a) of the generic body.
TEST(ComplexExp, WideBodiesMatchGeneric) {
    std::mt19937 rng(5);
    // Real parts stay within 80, away from the limit near 87.3 beyond which the bodies may differ.
    std::uniform_real_distribution<float> re(-80, 80), im(-1000, 1000);
    for (auto& wide : kt::WideBodies(ComplexExpF, &emulated::ComplexExpF)) {
        for (int32_t count : kt::ComparisonCounts()) {
            const size_t n = count > 0 ? 2 * (size_t)count : 0;
            std::vector<float> src(n);
            for (size_t i = 0; i < n; i += 2) {
                src[i] = re(rng);
                // Every third pair gets an angle within 10, the others one up to 1000, so small
                // and large angles are mixed within a group.
                src[i + 1] = i % 6 == 0 ? im(rng) / 100 : im(rng);
            }
            std::vector<float> ref(n + 2, 3.0f), out(n + 2, 3.0f);
            ComplexExpF.Bodies().generic(ref.data(), src.data(), count);
            wide.body(out.data(), src.data(), count);
            int failures = 0;
            for (size_t i = 0; i < n + 2 && failures < 5; ++i) {
                // Clearing the lowest bit of i finds the real part a for both floats of a pair.
                // The bound scales with e^a because a sine or cosine near zero would make a
                // relative one too strict. For the two floats past the end it is zero, so they
                // must match exactly.
                const double e = i < n ? std::exp((double)src[i & ~(size_t)1]) : 0;
                if (std::fabs((double)ref[i] - out[i]) > 8e-7 * e) {
                    ++failures;
                    ADD_FAILURE() << wide.label << " count " << count << " float " << i << ": " << ref[i]
                                  << " vs " << out[i];
                }
            }
        }
    }
}

std::vector<float> Tilt(ZSpectralTiltKernel* body, std::vector<float> src, double db, double rate) {
    // Source and destination are the same buffer, so these tests run the kernel in place; the
    // caller's vector is left alone because src is a copy.
    body(src.data(), src.data(), (int32_t)src.size(), db, rate);
    return src;
}

TEST(SpectralTilt, SixDecibelsPerOctaveAbove20Hz) {
    std::vector<float> ones(512, 1.0f);
    for (auto& b : kt::AllBodies(SpectralTiltF, &emulated::SpectralTiltF)) {
        // At this rate, with 512 bins, bin i lies at 40 i Hz, which is 2 i times 20 Hz. Bin 1 is
        // thus one octave up (6 dB), bin 2 two octaves (12 dB), and bin 0 is held at a ratio of
        // one.
        const auto y = Tilt(b.body, ones, 6, 40960);
        EXPECT_EQ(y[0], 1.0f) << b.label;
        EXPECT_NEAR(y[1], std::pow(10.0, 6.0 / 20), 2e-6) << b.label;
        EXPECT_NEAR(y[2], std::pow(10.0, 12.0 / 20), 4e-6) << b.label;
        for (size_t i = 0; i < y.size(); ++i) {
            const double expected =
                std::pow(std::max(i * 40960.0 / (40 * 512), 1.0), 6 * 0.16609640474436813);
            ASSERT_NEAR(y[i], expected, 2e-6 * expected) << b.label << " bin " << i;
        }
        // At and below 20 Hz, and with no slope, every bin stays as it was.
        const std::vector<float> values = {0.5f, -3.0f, NAN, 1e30f, 7.0f};
        // The top bin has a ratio of 4 * 40 / (40 * 5) = 0.8, so all five bins are held at one
        // despite the slope.
        const auto low = Tilt(b.body, values, -12, 40);
        const auto flat = Tilt(b.body, values, 0, 48000);
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_TRUE(kt::Identical(low[i], values[i])) << b.label << " " << i;
            EXPECT_TRUE(kt::Identical(flat[i], values[i])) << b.label << " " << i;
        }
    }
}

TEST(SpectralTilt, WideBodiesMatchGenericAtEveryCount) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(-2, 2);
    for (auto& wide : kt::WideBodies(SpectralTiltF, &emulated::SpectralTiltF)) {
        for (int32_t count : {-1, 0,  1,  3,  4,  5,  7,    8,    9,    12,   15,   16,  17,
                              20, 23, 24, 28, 31, 33, 1023, 1024, 1025, 1500, 2048, 3000}) {
            std::vector<float> src(count > 0 ? (size_t)count : 0);
            for (float& v : src)
                v = value(rng);
            for (double db : {-6.0, 3.0, 24.0}) {
                const auto ref = Tilt(SpectralTiltF.Bodies().generic, src, db, 44100);
                const auto out = Tilt(wide.body, src, db, 44100);
                for (size_t i = 0; i < src.size(); ++i) {
                    // The exponent's rounding grows with its size.
                    const double r = (float)((double)i * 44100 / (40.0 * count));
                    // The gain is the exponential of this value, so a relative rounding error in
                    // it becomes a relative error of the gain that grows with its size. At 24 dB
                    // and a ratio near 1100 it is about 28, which allows a relative error near
                    // 1.2e-5.
                    const double exponent = std::fabs(db * 0.16609640474436813 * std::log(std::max(r, 1.0)));
                    // The added 1e-37 keeps the bound above zero when the reference is zero.
                    ASSERT_NEAR(out[i], ref[i], 4e-7 * (1 + exponent) * std::fabs(ref[i]) + 1e-37)
                        << wide.label << " count " << count << " bin " << i << " db " << db;
                }
            }
        }
    }
}

// 40 count overflows 32 bits from 53,687,092 bins on: the ratios must still
// reach the top bin's frequency (here 22.05 kHz over 20 Hz).
TEST(SpectralTilt, CountsPastTheThirtyTwoBitProduct) {
    // The product with 40 is 2147484000, just above the largest signed 32-bit value, 2147483647.
    // The buffer takes about 215 MB.
    const int32_t count = 53687100;
    std::vector<float> bins((size_t)count);
    for (auto& b : kt::AllBodies(SpectralTiltF)) {
        // Refilled for each body, because the one before has tilted the bins in place.
        std::fill(bins.begin(), bins.end(), 1.0f);
        b.body(bins.data(), bins.data(), count, 6, 44100);
        // Rounded to float before the power is taken; the ratio is about 1102.5 and the expected
        // gain about 1076.
        const double top = (double)(float)((count - 1) * 44100.0 / (40.0 * count));
        const double expected = std::pow(top, 6 * 0.16609640474436813);
        EXPECT_NEAR(bins.back(), expected, 1e-5 * expected) << b.label;
        EXPECT_EQ(bins[0], 1.0f) << b.label;
    }
}

TEST(SpectralTilt, ClampedPowerKeepsBasesAtOrBelowOne) {
    const std::vector<float> base = {4, 1, 0.5f, -2, NAN, 9, 16, INFINITY, 1.0000001f};
    const std::vector<float> in = {3, 5, 7, -1, 2, 1, -1, 0.5f, 8};
    std::vector<float> out(base.size(), 0.0f);
    const float half = 0.5f;
    // Each output is in * max(base, 1)^0.5, with a NaN base counting as one: base 4 turns 3 into
    // 6, base 16 turns -1 into -4, and bases 0.5, -2 and NaN leave their inputs as they are.
    MultiplyByClampedPower(&half, out.data(), in.data(), base.data(), (int32_t)base.size());
    const std::vector<float> expected = {
        6, 5, 7, -1, 2, 3, -4, INFINITY, 8 * std::exp(0.5f * std::log(1.0000001f))};
    EXPECT_EQ(out, expected);
    // Infinity times the logarithm of one is NaN, so a plain exponential would spoil these
    // elements; bases held at one must still give a factor of one.
    const float huge = INFINITY;
    MultiplyByClampedPower(&huge, out.data(), in.data(), base.data(), 5);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(out[2], 7.0f);
    EXPECT_EQ(out[4], 2.0f);
    // Zero and negative counts must write nothing.
    std::vector<float> untouched(4, 1.5f);
    MultiplyByClampedPower(&half, untouched.data(), in.data(), base.data(), 0);
    MultiplyByClampedPower(&half, untouched.data(), in.data(), base.data(), -2);
    EXPECT_EQ(untouched, std::vector<float>(4, 1.5f));
}

} // namespace
