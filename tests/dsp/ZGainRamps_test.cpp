/*
 * Exercises kernels that scale or offset an array by a value that changes from element to element,
 * by repeated addition or, in the Exp kernels, by repeated multiplication. The GainRamp kernels
 * also return the gain reached after the last element. Literal examples and empty counts run on
 * every body. The generic body is then the reference for the wide ones over GrRampCases, the fused
 * kernels are held to std::fma, and the last tests cover in-place use and arrays beside guard
 * pages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "dsp/ZGainRamps.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

const double kNaNGain = std::numeric_limits<double>::quiet_NaN();

TEST(GainRamps, ExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(GainRampF)) {
        const float src[4] = {4, 4, 4, 4};
        float dst[4];
        // The gain is used before it is stepped: 0, 0.25, 0.5 and 0.75 times 4 give 0, 1, 2, 3.
        // The returned 1.0 is the gain a fifth element would use, so a following block can start
        // from it.
        EXPECT_EQ(b.body(dst, src, 4, 0.0, 0.25), 1.0) << b.label;
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{0, 1, 2, 3})) << b.label;
    }
    for (auto& b : kt::AllBodies(GainRampUnitD)) {
        const double src[4] = {1, 1, 1, 1};
        double dst[4];
        // Each update is limited to 1: after 0.5 and 0.8, 1.1 becomes 1 and stays there.
        EXPECT_EQ(b.body(dst, src, 4, 0.5, 0.3), 1.0) << b.label;
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{0.5, 0.8, 1, 1})) << b.label;
        // Only updates are limited, not the starting gain, so 2 reaches the first element and 1
        // the rest.
        EXPECT_EQ(b.body(dst, src, 4, 2.0, 0.0), 1.0) << b.label;
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{2, 1, 1, 1})) << b.label;
        // A NaN update becomes 1; below 0 becomes 0.
        EXPECT_EQ(b.body(dst, src, 2, 0.5, kNaNGain), 1.0) << b.label;
        EXPECT_EQ(dst[1], 1.0) << b.label;
        EXPECT_EQ(b.body(dst, src, 3, 0.5, -0.4), 0.0) << b.label;
        // 0.5 - 0.4 is written out because in double it is not equal to the literal 0.1.
        EXPECT_EQ(std::vector<double>(dst, dst + 3), (std::vector<double>{0.5, 0.5 - 0.4, 0})) << b.label;
    }
    for (auto& b : kt::AllBodies(GainRampExpF)) {
        const float src[3] = {8, 8, 8};
        float dst[3];
        // The last argument multiplies the gain here: 1, 0.5, 0.25 for the elements, and 0.125 is
        // returned.
        EXPECT_EQ(b.body(dst, src, 3, 1.0, 0.5), 0.125) << b.label;
        EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{8, 4, 2})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddRampD)) {
        double values[3] = {10, 10, 10};
        b.body(values, 3, 1.0, 1.0);
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{11, 12, 13})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddScaledRampF)) {
        float values[3] = {0, 0, 0};
        const float src[3] = {2, 2, 2};
        b.body(values, src, 3, 1.0, -0.5);
        EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{2, 1, 0})) << b.label;
    }
    for (auto& b : kt::AllBodies(MulAddRampD)) {
        const double src[3] = {1, 1, 1};
        double dst[3];
        // Two ramps run side by side, the scale 1, 2, 3 and the offset 0, 10, 20, so the third
        // element is 1 * 3 + 20 = 23.
        b.body(dst, src, 3, 1.0, 1.0, 0.0, 10.0);
        EXPECT_EQ(std::vector<double>(dst, dst + 3), (std::vector<double>{1, 12, 23})) << b.label;
    }
}

TEST(GainRamps, CountsOfZeroOrLessWriteNothingAndReturnTheGain) {
    kt::GuardedRegion region(64);
    // A place for zero elements at the end of the region puts the pointer against the guard, so a
    // read or write through it faults.
    float* f = region.Place<float>(0, true);
    double* d = region.Place<double>(0, true);
    for (int32_t count : {0, -1}) {
        for (auto* k : {&GainRampF, &GainRampUnitF, &GainRampExpF}) {
            for (auto& b : kt::AllBodies(*k))
                EXPECT_EQ(b.body(f, f, count, 0.75, 0.5), 0.75) << k->Name() << " " << b.label;
        }
        for (auto* k : {&GainRampD, &GainRampUnitD, &GainRampExpD}) {
            for (auto& b : kt::AllBodies(*k))
                EXPECT_EQ(b.body(d, d, count, 0.75, 0.5), 0.75) << k->Name() << " " << b.label;
        }
        // These three return nothing to compare, so the check is that they do not fault.
        AddRampF(f, count, 1.0f, 1.0f);
        AddScaledRampD(d, d, count, 1.0, 1.0);
        MulAddRampF(f, f, count, 1.0, 1.0, 1.0, 1.0);
    }
}

// Gains and steps whose chains cross binades, pass zero, round the step
// away, sit on ties, or go nowhere near a run.
std::vector<std::pair<double, double>> GrRampCases() {
    // Doubles just above 1 are 2^-52 apart, so a step of 2^-53 is a tie that rounds back to 1,
    // 2^-54 vanishes, and 3 * 2^-53 is a tie that rounds up to 1 + 2^-51. Steps of 2^-24 and 2^-25
    // do to the float chain of AddRampF what 2^-53 and 2^-54 do in double. 1e308 stepped by itself
    // overflows to infinity, and 5e-324 is the smallest subnormal.
    std::vector<std::pair<double, double>> cases = {
        {0, 1.0 / 1024}, {1, -1.0 / 1000}, {-1, 0.001},      {0.25, 1e-7},     {1e-3, 1e-3},
        {3, 0},          {1, 0x1p-53},     {1, -0x1p-54},    {1, 0x1p-54},     {1, 3 * 0x1p-53},
        {0.5, -0x1p-54}, {1e300, 1e295},   {1e-300, 1e-301}, {5e-324, 5e-324}, {-0.0, 0.1},
        {1, kNaNGain},   {kNaNGain, 1},    {1e308, 1e308},   {0, -3.5},        {100, -0.37},
        {1, 0x1p-24},    {1, 0x1p-25},     {1, 3 * 0x1p-25}, {0.1f, 0.01f},    {-7, 0.0625}};
    std::mt19937 rng(17);
    for (int k = 0; k < 60; ++k) {
        // The cast comes before the subtraction, so the factor runs from -1000 to 999 instead of
        // wrapping as unsigned. The exponents are -30 to 9 for the gain and -45 to -6 for the
        // step, so some steps are tiny beside their gain and others exceed it.
        const double gain = std::ldexp((double)(rng() % 2000) - 1000, (int)(rng() % 40) - 30);
        const double step = std::ldexp((double)(rng() % 2000) - 1000, (int)(rng() % 40) - 45);
        cases.push_back({gain, step});
    }
    return cases;
}

// Every wide body writes and returns what the generic one does, for counts
// past several blocks; src of ones makes the gains themselves visible.
TEST(GainRamps, WideBodiesFollowTheChainBitForBit) {
    // The counts straddle 8 and 256. The buffers below hold 5000 elements, which no count may
    // exceed.
    const int32_t counts[] = {1, 7, 8, 9, 31, 255, 256, 257, 1000, 5000};
    std::vector<float> onesF(5000, 1.0f), outF(5000), refF(5000);
    std::vector<double> onesD(5000, 1.0), outD(5000), refD(5000);
    for (auto [gain, step] : GrRampCases()) {
        for (int32_t n : counts) {
            for (auto* k : {&GainRampF, &GainRampUnitF, &GainRampExpF}) {
                // The Exp kernel takes a ratio, so a small step is turned into one near 1: 0.001
                // becomes 1.001. Used raw, 0.001 would shrink the gain a thousandfold at each
                // element.
                const double factor = k == &GainRampExpF ? 1 + step : step;
                const double ref = k->Bodies().generic(refF.data(), onesF.data(), n, gain, factor);
                for (auto& w : kt::WideBodies(*k)) {
                    const double got = w.body(outF.data(), onesF.data(), n, gain, factor);
                    EXPECT_TRUE(kt::Identical(ref, got))
                        << k->Name() << " " << gain << " " << step << " " << n;
                    // The buffers still hold results of earlier counts past n, so the reference is
                    // cut to its first n elements.
                    EXPECT_EQ(kt::FirstDifferenceAt(outF.data(),
                                                    std::vector<float>(refF.begin(), refF.begin() + n)),
                              -1)
                        << k->Name() << " " << gain << " " << step << " " << n;
                }
            }
            for (auto* k : {&GainRampD, &GainRampUnitD, &GainRampExpD}) {
                const double factor = k == &GainRampExpD ? 1 + step : step;
                const double ref = k->Bodies().generic(refD.data(), onesD.data(), n, gain, factor);
                for (auto& w : kt::WideBodies(*k)) {
                    const double got = w.body(outD.data(), onesD.data(), n, gain, factor);
                    EXPECT_TRUE(kt::Identical(ref, got))
                        << k->Name() << " " << gain << " " << step << " " << n;
                    EXPECT_EQ(kt::FirstDifferenceAt(outD.data(),
                                                    std::vector<double>(refD.begin(), refD.begin() + n)),
                              -1)
                        << k->Name() << " " << gain << " " << step << " " << n;
                }
            }
            // The float ramp's running value is a float chain.
            const float start = (float)gain, fstep = (float)step;
            std::fill(refF.begin(), refF.end(), 0.5f);
            kernels::generic::AddRampF(refF.data(), n, start, fstep);
            for (auto& w : kt::WideBodies(AddRampF)) {
                // AddRamp updates its array in place, so each body needs a fresh fill. The
                // reference is passed whole this time, so the 0.5 beyond n has to survive as well.
                std::fill(outF.begin(), outF.end(), 0.5f);
                w.body(outF.data(), n, start, fstep);
                EXPECT_EQ(kt::FirstDifferenceAt(outF.data(), refF), -1)
                    << "AddRampF " << start << " " << fstep;
            }
            std::fill(refD.begin(), refD.end(), -0.25);
            kernels::generic::AddRampD(refD.data(), n, gain, step);
            for (auto& w : kt::WideBodies(AddRampD)) {
                std::fill(outD.begin(), outD.end(), -0.25);
                w.body(outD.data(), n, gain, step);
                EXPECT_EQ(kt::FirstDifferenceAt(outD.data(), refD), -1) << "AddRampD " << gain << " " << step;
            }
        }
    }
}

// The fused kernels: each element is src * g + v (AddScaledRamp, g rounded
// to the element type) or src * s + o in double (MulAddRamp) with one
// rounding, g, s and o being the generic chain's values.
TEST(GainRamps, FusedKernelsRoundOnceOnTheChainsValues) {
    std::mt19937 rng(5);
    for (int32_t n : {1, 9, 300, 1000}) {
        std::vector<float> srcF(n), valF(n), outF(n);
        std::vector<double> srcD(n), valD(n), outD(n);
        for (int32_t i = 0; i < n; ++i) {
            srcF[i] = kt::AwkwardValue<float>(rng, 5);
            valF[i] = kt::AwkwardValue<float>(rng, 5);
            srcD[i] = kt::AwkwardValue<double>(rng, 5);
            valD[i] = kt::AwkwardValue<double>(rng, 5);
        }
        for (auto [gain, step] : {std::pair{0.0, 1e-3}, {1.0, -0.37}, {1e-5, 3e-7}}) {
            for (auto& w : kt::WideBodies(AddScaledRampF)) {
                // AddScaledRamp adds to its destination, so the addends are restored before each
                // body. MulAddRamp takes its offset from a ramp instead and needs no reset.
                outF = valF;
                w.body(outF.data(), srcF.data(), n, gain, step);
                // The expected gain is summed step by step, not formed as gain + i * step, because
                // the rounding of each addition is part of the value being matched. The chain
                // itself stays in double; only the copy given to fma is narrowed to float.
                double g = gain;
                for (int32_t i = 0; i < n; ++i, g += step)
                    ASSERT_TRUE(kt::Identical(outF[i], std::fma(srcF[i], (float)g, valF[i]))) << i;
            }
            for (auto& w : kt::WideBodies(AddScaledRampD)) {
                outD = valD;
                w.body(outD.data(), srcD.data(), n, gain, step);
                double g = gain;
                for (int32_t i = 0; i < n; ++i, g += step)
                    ASSERT_TRUE(kt::Identical(outD[i], std::fma(srcD[i], g, valD[i]))) << i;
            }
            for (auto& w : kt::WideBodies(MulAddRampF)) {
                w.body(outF.data(), srcF.data(), n, gain, step, -gain, step / 3);
                // The offset has its own chain, from -gain by step / 3, and starts at -0.0 when
                // gain is 0. The double fma is narrowed to float only after its own rounding.
                double s = gain, o = -gain;
                for (int32_t i = 0; i < n; ++i, s += step, o += step / 3)
                    ASSERT_TRUE(kt::Identical(outF[i], (float)std::fma((double)srcF[i], s, o))) << i;
            }
            for (auto& w : kt::WideBodies(MulAddRampD)) {
                w.body(outD.data(), srcD.data(), n, gain, step, -gain, step / 3);
                double s = gain, o = -gain;
                for (int32_t i = 0; i < n; ++i, s += step, o += step / 3)
                    ASSERT_TRUE(kt::Identical(outD[i], std::fma(srcD[i], s, o))) << i;
            }
        }
    }
}

TEST(GainRamps, InPlaceMatchesSeparateOutputs) {
    std::mt19937 rng(9);
    // 777 is odd, so every vector width that is a power of two above 1 leaves a remainder.
    std::vector<float> src(777);
    for (float& v : src)
        v = kt::AwkwardValue<float>(rng, 10);
    for (auto* k : {&GainRampF, &GainRampUnitF, &GainRampExpF}) {
        for (auto& b : kt::AllBodies(*k)) {
            // inPlace is copied afresh for each body, since the call overwrites its input.
            std::vector<float> separate(src.size()), inPlace = src;
            const double r1 = b.body(separate.data(), src.data(), 777, 0.3, 0.001);
            const double r2 = b.body(inPlace.data(), inPlace.data(), 777, 0.3, 0.001);
            EXPECT_EQ(r1, r2);
            EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), separate), -1) << k->Name() << " " << b.label;
        }
    }
    for (auto& b : kt::AllBodies(MulAddRampF)) {
        std::vector<float> separate(src.size()), inPlace = src;
        b.body(separate.data(), src.data(), 777, 0.5, 1e-3, 0.25, -1e-3);
        b.body(inPlace.data(), inPlace.data(), 777, 0.5, 1e-3, 0.25, -1e-3);
        EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), separate), -1) << b.label;
    }
}

TEST(GainRamps, ArraysAgainstGuardPages) {
    kt::GuardedRegion a(8192), b(8192);
    for (int32_t n : {1, 5, 8, 13, 255, 257}) {
        // No outputs are compared here; a body fails by faulting. Arrays at the end of their
        // region catch access past the last element, and arrays at the start catch access before
        // the first.
        for (bool againstEnd : {true, false}) {
            float* dst = a.Place<float>(n, againstEnd);
            float* src = b.Place<float>(n, againstEnd);
            std::fill(src, src + n, 1.0f);
            for (auto& body : kt::AllBodies(GainRampUnitF))
                body.body(dst, src, n, 0.1, 0.05);
            for (auto& body : kt::AllBodies(AddScaledRampF))
                body.body(dst, src, n, 0.1, 0.05);
            for (auto& body : kt::AllBodies(MulAddRampF))
                body.body(dst, src, n, 0.1, 0.05, 1, 1);
            for (auto& body : kt::AllBodies(AddRampF))
                body.body(dst, n, 0.1f, 0.05f);
        }
    }
}

} // namespace
