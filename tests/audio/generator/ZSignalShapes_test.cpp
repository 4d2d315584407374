/*
 * Compares the generator's lookup tables with formulas worked out here again, sample by sample.
 * Waveforms have 8192 entries for a cycle and step shapes 1024 for a step, and one list of names
 * covers both, the waveforms first. The fixture builds the tables before its tests run, while the
 * tests at the end use plain test cases so that they control when and on which thread building
 * happens. The fast periodic functions are checked separately, against the exact functions they
 * approximate and against their own array forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/generator/ZSignalShapes.h"
#include "base/ZFFT.h"
#include "dsp/ZFastPeriodicArrays.h"

namespace {

class SignalShapes : public ::testing::Test {
protected:
    void SetUp() override { InitSignalShapes(); }
};

// Angle of sample n in a cycle of 8192 entries; n = 2048 gives a quarter turn, where a sine peaks.
double Theta(int32_t n) {
    return 2 * M_PI * n / 8192;
}

// The half-wave symmetric waveforms as functions of the whole cycle.
double Symmetric(int32_t k, int32_t n) {
    // Folds the cycle into one half and a sign. For n = 5120, u is 1024, the sign is -1 and the
    // ramp is 0.5, so shape 1 gives -0.5 and shape 0 gives -0.0625.
    const int32_t u = n % 4096;
    const double sign = n < 4096 ? 1 : -1;
    const double ramp = std::min(u, 4096 - u) / 2048.0;
    const double s = std::fabs(std::sin(Theta(n)));
    const double exponent[11] = {0, 0, 8, 4, 2, 1, 0, 0, 0, 0.5, 0.2};
    // Must come before the powers: in floating point the sine of pi is about 1.2e-16, and its
    // 0.2th power is about 7e-4, far above the tolerance of 1e-6.
    if (u == 0) return 0;
    if (k == 0) return sign * std::pow(ramp, 4);
    if (k == 1) return sign * ramp;
    return sign * std::pow(s, exponent[k]);
}

TEST_F(SignalShapes, WaveformTablesFollowTheirFormulas) {
    for (int32_t k : {0, 1, 2, 3, 4, 5, 9, 10}) {
        const float* t = SignalShapeTable(k);
        for (int32_t n = 0; n < 8192; ++n)
            ASSERT_NEAR(t[n], Symmetric(k, n), 1e-6) << SignalShapeName(k).ToStdString() << " " << n;
    }
    for (int32_t n = 0; n < 8192; ++n) {
        const double t = Theta(n);
        const double harmonics = 0.5 * std::sin(t) + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t);
        ASSERT_NEAR(SignalShapeTable(6)[n], harmonics, 1e-7) << n;
        ASSERT_NEAR(SignalShapeTable(7)[n], harmonics + 0.05 * std::sin(8 * t) + 0.02 * std::sin(16 * t),
                    2e-7);
        // The partials at 1.1 to 1.4 times the base do not close after one cycle. Ramps of 1024
        // samples bring both ends to 0; the factor reaches 1 at n = 1023 and leaves it after n =
        // 7168.
        const double fade = n < 1024 ? n / 1023.0 : n > 7167 ? (8191 - n) / 1023.0 : 1.0;
        const double dis = 0.3 * std::sin(t) +
                           0.2 * (std::sin(1.1 * t) + std::sin(1.2 * t) + std::sin(1.3 * t)) +
                           0.1 * std::sin(1.4 * t);
        ASSERT_NEAR(SignalShapeTable(8)[n], dis * fade, 2e-7) << n;
        // Stays at 1 up to n = 2048, falls through 0 at 4096 and stays at -1 from 6144 on.
        ASSERT_EQ(SignalShapeTable(12)[n], (float)std::clamp(2 - n / 2048.0, -1.0, 1.0)) << n;
        ASSERT_EQ(SignalShapeTable(13)[n], (float)(1 - n / 4096.0)) << n;
        // The product is taken in 64 bits and cut to the low 32 before the exclusive or. For n = 0
        // the constant alone remains, 3437039906, whose remainder 39906 gives about -0.92.
        const double mess = (double)(((((uint64_t)n * 1111917978u) & 0xFFFFFFFFu) ^ 0xCCDD1122u) % 1000000);
        ASSERT_EQ(SignalShapeTable(15)[n], (float)(mess * 2e-6 - 1)) << n;
        ASSERT_TRUE(SignalShapeTable(14)[n] >= -1 && SignalShapeTable(14)[n] <= 1);
    }
    EXPECT_EQ(SignalShapeTable(14)[0], (float)(38 * 2.0 / 32767 - 1));
}

TEST_F(SignalShapes, RectangleRampsAndNamedSamples) {
    // Each half cycle rises and falls over 15 samples instead of jumping, so sample 7 is at 7/15,
    // and so is 4088, seven samples before the end of the first half.
    const float* r = SignalShapeTable(11);
    const std::vector<std::pair<int32_t, float>> spots = {
        {0, 0},        {15, 1},   {4095, 0},        {4096, 0},  {4111, -1},       {8191, 0},
        {7, 7 / 15.f}, {2000, 1}, {4088, 7 / 15.f}, {6000, -1}, {8184, -7 / 15.f}};
    for (auto [n, v] : spots)
        EXPECT_FLOAT_EQ(r[n], v) << n;
    EXPECT_EQ(SignalShapeName(11).ToStdString(), "Rectangle");
    EXPECT_EQ(SignalShapeName(16).ToStdString(), "Default");
    // Step shape m has the name at 16 + m, so 52 is the last one, shape 36.
    EXPECT_EQ(SignalShapeName(52).ToStdString(), "Wobble 4 mirror");
    EXPECT_EQ(ShapePositionSine, 5.0);
    EXPECT_EQ(SignalShapeName((int32_t)ShapePositionSaw).ToStdString(), "Saw");
    EXPECT_EQ(SignalShapeName((int32_t)ShapePositionTriangle).ToStdString(), "Triangle");
    EXPECT_EQ(SignalShapeName((int32_t)ShapePositionRectangle).ToStdString(), "Rectangle");
}

TEST_F(SignalShapes, StepShapesAndTheirMirrors) {
    auto s = [](int32_t m, int32_t n) { return StepShapeTable(m)[n]; };
    // The edge lies between entries 511 and 512, the middle of the 1024. Shape 16 is the mirror of
    // shape 15, so it switches at the same place.
    EXPECT_EQ(s(15, 511), 0.0f);
    EXPECT_EQ(s(15, 512), 1.0f);
    EXPECT_EQ(s(16, 511), 1.0f);
    EXPECT_EQ(s(16, 512), 0.0f);
    for (int32_t n = 0; n < 1024; ++n) {
        const double x = n / 1023.0;
        ASSERT_EQ(s(0, n), 1.0f);
        ASSERT_EQ(s(1, n), (float)x);
        ASSERT_EQ(s(3, n), (float)(x * x));
        ASSERT_NEAR(s(11, n), 0.5 - 0.5 * std::cos(M_PI * x), 1e-7);
        ASSERT_NEAR(s(13, n), std::pow(0.5 + 0.5 * std::sin(M_PI * x), 8), 1e-7);
        // Shapes 17 and 18 are complements, one rising to the middle while the other falls.
        ASSERT_NEAR(s(17, n) + s(18, n), 1.0, 1e-7);
        ASSERT_NEAR(s(19, n), 0.5 - 0.5 * std::cos(2 * M_PI * x), 1e-7);
        ASSERT_NEAR(s(23, n), (0.8 + 0.2 * x) * std::pow(3 * x - std::floor(3 * x), 1.6), 1e-6);
        ASSERT_NEAR(s(27, n), (0.8 + 0.2 * x) * std::pow(3 * x - std::floor(3 * x), 0.625), 1e-6);
        // Pairs of a mirror and its source. Reading the mirror at 1023 - n must give the very same
        // float, hence the exact comparison.
        for (auto [mirror, of] : {std::pair{2, 1},
                                  {4, 3},
                                  {6, 5},
                                  {8, 7},
                                  {10, 9},
                                  {12, 11},
                                  {14, 13},
                                  {16, 15},
                                  {29, 21},
                                  {32, 24},
                                  {33, 25},
                                  {36, 28}})
            ASSERT_EQ(s(mirror, 1023 - n), s(of, n)) << mirror << " " << n;
        for (int32_t m = 0; m < 37; ++m)
            ASSERT_TRUE(s(m, n) >= 0 && s(m, n) <= 1) << m << " " << n;
    }
}

// Step shape m at n from its own formula; a mirror of shape k reads k at
// 1023 - n.
double StepFormula(int32_t m, int32_t n) {
    const double x = n / 1023.0;
    const auto frac = [](double v) { return v - std::floor(v); };
    // Even shapes from 2 to 16 mirror the odd one before them; 18 and 20 have formulas of their
    // own. The recursion goes one level deep, since its targets are odd shapes up to 15 or, on the
    // next line, shapes 21 to 28.
    if ((m >= 2 && m <= 16 && m % 2 == 0)) return StepFormula(m - 1, 1023 - n);
    if (m >= 29 && m <= 36) return StepFormula(m - 8, 1023 - n);
    switch (m) {
    case 0:
        return 1;
    case 1:
        return x;
    case 3:
        return x * x;
    case 5:
        return x * x * x * x;
    case 7:
        return std::sqrt(x);
    case 9:
        return std::sqrt(std::sqrt(x));
    case 11:
        return 0.5 + 0.5 * std::sin(n * M_PI / 1023 - M_PI / 2);
    case 13:
        return std::pow(0.5 + 0.5 * std::cos(n * M_PI / 1023 - M_PI / 2), 8);
    case 15:
        return n < 512 ? 0 : 1;
    case 17:
        return 1 - std::fabs(2.0 * n / 1023 - 1);
    case 18:
        return std::fabs(2.0 * n / 1023 - 1);
    case 19:
        return 0.5 + 0.5 * std::sin(2 * M_PI * n / 1023 - M_PI / 2);
    case 20:
        return 0.5 - 0.5 * std::sin(2 * M_PI * n / 1023 - M_PI / 2);
    case 21:
        return std::pow(x, 1.6);
    case 25:
        return std::pow(x, 0.625);
    default:
        break;
    }
    // Number of teeth in the step: shapes 22 to 24 have 2 to 4, and so do 26 to 28. Shapes 21 and
    // 25 have returned above, as a single tooth without the rising 0.8 to 1 envelope. For shape 22
    // at n = 1023 the fraction of 2 is 0, so the value drops to 0 at the end.
    const double k = m <= 24 ? m - 20 : m - 24;
    return (0.8 + 0.2 * x) * std::pow(frac(k * x), m <= 24 ? 1.6 : 0.625);
}

TEST_F(SignalShapes, EveryStepShapeFollowsItsFormula) {
    for (int32_t m = 0; m < 37; ++m) {
        for (int32_t n = 0; n < 1024; ++n)
            ASSERT_NEAR(StepShapeTable(m)[n], StepFormula(m, n), 2e-7) << m << " " << n;
    }
}

TEST_F(SignalShapes, NoiseFollowsItsGenerator) {
    // Each value depends on the state before it, so the table can only be reproduced in order from
    // state 0. The first state is 2531011, whose upper bits give 38, the value checked for entry 0
    // above.
    uint32_t state = 0;
    for (int32_t n = 0; n < 8192; ++n) {
        state = state * 214013u + 2531011u;
        const uint32_t r = (state >> 16) & 0x7FFF;
        // The top value 32767 is folded to 0, so the noise includes -1 but stays just below 1.
        const double expected = (r == 32767 ? 0 : r) * (2.0 / 32767) - 1;
        ASSERT_EQ(SignalShapeTable(14)[n], (float)expected) << n;
    }
}

// Names are not unique: indices 13 and 33 are both \"Saw\", and the first four wobbles share their
// names with the next four. A shape therefore has to be identified by its index.
TEST_F(SignalShapes, AllFiftyThreeNames) {
    // clang-format off
    const char* const names[53] = {
        "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics",
        "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw",
        "Noise", "Mess", "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down",
        "SqrRoot up", "SqrRoot down", "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth",
        "Step right smooth", "Step left", "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down",
        "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4",
        "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror", "Wobble 1 mirror",
        "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror"};
    // clang-format on
    for (int32_t i = 0; i < 53; ++i)
        EXPECT_EQ(SignalShapeName(i).ToStdString(), names[i]) << i;
}

// The scalar forms against the functions they approximate, within the error
// each is built for; the exact ones exactly.
TEST_F(SignalShapes, FastPeriodicScalarsApproximateTheirFunctions) {
    auto frac = [](double x) { return x - std::floor(x); };
    // The null entries are not called; those functions have simple closed forms and are compared
    // directly at the end of the loop.
    static double (*const exact[12])(double) = {
        [](double x) { return std::sin(2 * M_PI * x); },
        [](double x) { return (std::sin(2 * M_PI * x) + std::sin(4 * M_PI * x)) / 1.7602; },
        [](double x) {
            return (std::sin(2 * M_PI * x) + std::sin(4 * M_PI * x) + std::sin(6 * M_PI * x)) / 2.4996;
        },
        [](double x) { return std::sin(2 * M_PI * x) * std::fabs(std::sin(2 * M_PI * x)); },
        [](double x) { return std::tanh(2 * std::sin(2 * M_PI * x)) / std::tanh(2.0); },
        [](double x) { return std::tanh(3 * std::sin(2 * M_PI * x)) / std::tanh(3.0); },
        nullptr,
        [](double x) {
            const double s = std::sin(2 * M_PI * x);
            return std::copysign(std::sqrt(std::fabs(s)), s);
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    const double error[12] = {3.5e-5, 4e-4, 2.2e-3, 6e-5, 1.8e-3, 2.75e-3, 0, 0.08, 0, 0, 0, 0};
    // Float arithmetic adds little, except where the large coefficients of
    // function 5 cancel near the end of its half cycle (5.5e-3 there).
    const double floatError[12] = {5e-5, 4e-4, 2.2e-3, 7e-5, 1.9e-3, 6e-3, 0, 0.08, 0, 0, 0, 0};
    // Covers x from -1 to 3, so negative input and several cycles are included. The offset of 1e-7
    // keeps the samples off the exact half-cycle points, where some of the functions jump.
    for (int32_t i = -2000; i <= 6000; ++i) {
        const double x = i / 2000.0 + 1e-7;
        const double d = frac(x);
        for (int32_t k : {0, 1, 2, 3, 4, 5, 7}) {
            ASSERT_NEAR(ZFastPeriodicTable.ScalarD[k](x), exact[k](x), error[k]) << k << " " << x;
            // The exact function also gets the value rounded to float, so the rounding of the
            // input is not counted as an error of the approximation.
            ASSERT_NEAR(ZFastPeriodicTable.ScalarF[k]((float)x), exact[k]((float)x), floatError[k])
                << k << " " << x;
        }
        EXPECT_NEAR(ZFastPeriodicTable.ScalarD[6](x), 1 - std::fabs(4 * frac(x + 0.25) - 2), 1e-12);
        EXPECT_NEAR(ZFastPeriodicTable.ScalarD[8](x), std::fabs(1 - 1.5 * d) * 2 - 1, 1e-12);
        // Truncation, not floor, decides the half cycle. At x = -0.25, 2x truncates to 0 and the
        // result is 1; floor would give -1, an odd number, and the opposite result.
        const bool odd = (int64_t)std::trunc(2 * x) % 2 != 0;
        EXPECT_EQ(ZFastPeriodicTable.ScalarD[9](x), odd ? -1.0 : ZFastPeriodicTable.ScalarD[0](x)) << x;
        EXPECT_EQ(ZFastPeriodicTable.ScalarD[10](x), odd ? -1.0 : 1.0) << x;
        EXPECT_NEAR(ZFastPeriodicTable.ScalarD[11](x), 2 * d - 1, 1e-12);
    }
}

TEST_F(SignalShapes, FormatShapeMixNamesTheMix) {
    // Percentages are whole numbers and a part that rounds to 0 is dropped, so 4.996 is plain
    // \"Sine\". Positions are limited to 0 and 15, and NaN ends at the upper limit.
    const std::pair<double, const char*> cases[] = {
        {5.0, "Sine"},
        {5.3, "70% Sine, 30% Harmonics"},
        {15, "Mess"},
        {20, "Mess"},
        {-3, "Exponential"},
        {4.996, "Sine"},
        {4.004, "Sine square"},
        {NAN, "Mess"},
        {0.5, "50% Exponential, 50% Triangle"},
        {14.25, "75% Noise, 25% Mess"},
    };
    for (auto [position, text] : cases)
        EXPECT_EQ(FormatShapeMix(position).ToStdString(), text) << position;
}

TEST_F(SignalShapes, FastPeriodicTableForwardsAndEvaluates) {
    EXPECT_EQ(ZFastPeriodicTable.ScalarD[9](0.75), -1.0);
    EXPECT_EQ(ZFastPeriodicTable.ScalarF[10](-0.25f), 1.0f);
    // By hand: |1 - 1.5 * 0.5| * 2 - 1 = -0.5.
    EXPECT_EQ(ZFastPeriodicTable.ScalarD[8](0.5), -0.5);
    // Includes a negative value, one above 1 and a large one. 1000000.25 is still exact as a
    // float, so its phase of 0.25 survives the conversion on the next line.
    const std::vector<double> xd = {0.1, -0.3, 2.7, 0.5, 1e6 + 0.25};
    const std::vector<float> xf(xd.begin(), xd.end());
    for (int32_t k = 0; k < 12; ++k) {
        std::vector<float> viaTable(xd.size()), generic(xd.size());
        // The double array form takes doubles but writes floats, so its tolerance must allow for
        // rounding the result.
        ZFastPeriodicTable.ArrayD[k](xd.data(), viaTable.data(), (int32_t)xd.size());
        for (size_t i = 0; i < xd.size(); ++i) {
            EXPECT_NEAR(viaTable[i], ZFastPeriodicTable.ScalarD[k](xd[i]), 1e-6) << k << " " << xd[i];
            generic[i] = ZFastPeriodicTable.ScalarF[k](xf[i]);
        }
        ZFastPeriodicTable.ArrayF[k](xf.data(), viaTable.data(), (int32_t)xf.size());
        for (size_t i = 0; i < xf.size(); ++i)
            EXPECT_NEAR(viaTable[i], generic[i], 2e-4) << k << " " << xf[i];
    }
}

// A process in which nothing built the tables before its first read, made
// on a thread of its own: the read finds them.
TEST(SignalShapesInitDeathTest, TheFirstReadOfAnyThreadFindsTheTables) {
    // In this style the child process starts the test binary anew instead of continuing from a
    // fork, so tables built by earlier tests are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool found = false;
            std::thread reader([&] {
                // No InitSignalShapes call comes first: each of these accessors has to work by
                // itself on a thread that is not the main one. The result leaves the child as its
                // exit code, because variables set there do not reach the parent.
                found = std::fabs(SignalShapeTable(5)[2048] - 1.0f) < 1e-6f &&
                        StepShapeTable(0)[512] == 1.0f && SignalShapeName(5).ToStdString() == "Sine" &&
                        SignalFFT().GetSize() == 8192;
            });
            reader.join();
            std::exit(found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SignalShapesInit, TwoThreadsBuildOnce) {
    // Each thread writes only its own slot, and the slots are read after both joins, so the test
    // itself needs no lock. Equal pointers mean that both threads got the same table.
    const float* seen[2] = {};
    std::thread a([&] {
        InitSignalShapes();
        seen[0] = SignalShapeTable(5);
    });
    std::thread b([&] {
        InitSignalShapes();
        seen[1] = SignalShapeTable(5);
    });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NEAR(seen[0][2048], 1.0f, 1e-7);
    EXPECT_EQ(SignalFFT().GetSize(), 8192);
}

} // namespace
