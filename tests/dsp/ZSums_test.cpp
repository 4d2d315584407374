/*
 * Runs reduction kernels over float and double arrays (sums, extremes of differences and ratios,
 * distances with an exponent or a floor) and checks the one number that comes back. Worked
 * examples call a kernel object directly. Later tests take the bodies behind a kernel one at a
 * time and pin where the generic and wide ones part: NaN, the sign of a zero, fused rounding. The
 * sweeps at the end hand kt::CompareResults a way to call a body and a rule for equal results,
 * loosened just for those differences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsp/ZDistances.h"
#include "dsp/ZSums.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

constexpr double kSumsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSumsInf = std::numeric_limits<double>::infinity();

// The tests expect NaN to match NaN and -0.0 to differ from 0; == says the opposite in both cases.
bool SameResult(double a, double b) {
    return kt::Identical(a, b);
}

TEST(Sums, EmptyArraysGiveTheNeutralResultWithoutReading) {
    // No elements are placed, right against the region's end, so reading even f[0] would run into
    // the guard behind it.
    kt::GuardedRegion region(64);
    const float* f = region.Place<float>(0, true);
    const double* d = region.Place<double>(0, true);
    for (int32_t count : {0, -1}) {
        EXPECT_EQ(MinAbsDifferenceF(f, f, count), 0);
        EXPECT_EQ(MaxAbsDifferenceD(d, d, count), 0);
        // The neutral ratio is 1, while the differences and sums give 0.
        EXPECT_EQ(MaxRatioF(f, f, count), 1);
        EXPECT_EQ(MaxRatioD(d, d, count), 1);
        EXPECT_EQ(SumF(f, count), 0);
        EXPECT_EQ(SumAbsD(d, count), 0);
        EXPECT_EQ(SumAbsProductF(f, f, count), 0);
        EXPECT_EQ(SumAbsProductWideD(d, d, count), 0);
        EXPECT_EQ(AbsDistanceF(f, f, count), 0);
        // -0.0 == 0 holds, so signbit is needed to show that the empty sum is a positive zero even
        // with a negative floor.
        EXPECT_FALSE(std::signbit(SquaredDistanceFlooredD(d, d, count, -1.0)));
        EXPECT_EQ(PowerDistanceFlooredF(f, f, count, 2.0f, 0.0f), 0);
    }
}

TEST(Sums, ExamplesGiveTheirValues) {
    const float big[2] = {4096, 1};
    EXPECT_EQ(SumAbsProductF(big, big, 2), 16777216.0f);    // 2^24 + 1 lost in float
    EXPECT_EQ(SumAbsProductWideF(big, big, 2), 16777217.0); // kept in double
    // Near 1e8 floats lie 8 apart, so a float running sum would swallow the 1 and end at 0.
    // Getting 1 takes a wider running sum.
    const float cancel[3] = {1e8f, 1, -1e8f};
    EXPECT_EQ(SumF(cancel, 3), 1);
    const float a[3] = {1, -2, 3}, b[3] = {2, 0, 1};
    EXPECT_EQ(MaxRatioF(a, b, 3), 3); // -2 / 0 is -infinity
    const float positive[3] = {1, 2, 3};
    // 2 / 0 is +infinity, which beats 0.5 and 3: a zero divisor is not skipped.
    EXPECT_EQ(MaxRatioF(positive, b, 3), kSumsInf);
    EXPECT_EQ(MinAbsDifferenceF(a, b, 3), 1);
    EXPECT_EQ(MaxAbsDifferenceF(a, b, 3), 2);
    EXPECT_EQ(SumAbsF(a, 3), 6);

    // The floor is applied to both arrays before subtracting: -5 and -7 become -2 and cancel,
    // while 1 lies above it. Without the floor the first pair gives |-5 + 7| = 2.
    const float fa[2] = {-5, 1}, fb[2] = {-7, 1};
    EXPECT_EQ(AbsDistanceFlooredF(fa, fb, 2, -2.0f), 0);
    EXPECT_EQ(AbsDistanceF(fa, fb, 2), 2);
    const float d24a[2] = {16777216, 1}, zeros[2] = {0, 0};
    EXPECT_EQ(AbsDistanceF(d24a, zeros, 2), 16777216.0f);
    EXPECT_EQ(AbsDistanceWideF(d24a, zeros, 2), 16777217.0);
    const float minusTwo[1] = {-2};
    // The absolute value is taken before the power; (-2)^3 alone would be -8.
    EXPECT_EQ(CubedDistanceF(minusTwo, zeros, 1), 8);
    const float same[3] = {1, 2, 3};
    EXPECT_EQ(PowerDistanceF(same, same, 3, 0.0f), 3); // pow(0, 0) is 1
    // zeros holds two elements, so the count stops at 2: 1 + 16 = 17.
    EXPECT_EQ(FourthPowerDistanceF(same, zeros, 2), 17);
    const float x[3] = {0.3f, -1.7f, 2.2f}, y[3] = {0.1f, 0.4f, -0.9f};
    EXPECT_NEAR(PowerDistanceF(x, y, 3, 2.0f), SquaredDistanceF(x, y, 3), 1e-5);
}

// The extremes of a NaN or opposite zeros, each body as documented.
TEST(Sums, ExtremesOfNaNAndZerosFollowEachBodysOperandOrder) {
    // The generic results are those of best > v ? best : v, which takes the newer value when the
    // comparison fails, as it does for a NaN or for two zeros. The wide results are those of v >
    // best ? v : best, which keeps the older one. For {1, 2, NaN} the first form ends at NaN and
    // the second stays at 2.
    struct Case {
        std::vector<double> a, b;
        double generic, wide; // of MaxRatioD
    };
    const std::vector<Case> ratios = {
        {{kSumsNaN, 1, 2}, {1, 1, 1}, 2, kSumsNaN},
        {{1, kSumsNaN, 2}, {1, 1, 1}, 2, 2},
        {{1, 2, kSumsNaN}, {1, 1, 1}, kSumsNaN, 2},
        {{0, -0.0}, {1, 1}, -0.0, 0},
        {{-0.0, 0}, {1, 1}, 0, -0.0},
        {{kSumsNaN}, {1}, kSumsNaN, kSumsNaN},
    };
    for (const Case& c : ratios) {
        for (auto& body : kt::AllBodies(MaxRatioD)) {
            // A label other than generic is held to the wide column.
            const double expected = body.label == "generic" ? c.generic : c.wide;
            EXPECT_TRUE(SameResult(body.body(c.a.data(), c.b.data(), (int32_t)c.a.size()), expected))
                << body.label << " " << c.a[0] << " " << c.a.size();
        }
    }
    // Differences: NaN first, in the middle, last.
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const float first[3] = {nanF, 1, 5}, middle[3] = {1, nanF, 5}, last[3] = {1, 5, nanF},
                zero[3] = {0, 0, 0};
    for (auto& body : kt::AllBodies(MinAbsDifferenceF)) {
        const bool generic = body.label == "generic";
        EXPECT_EQ(std::isnan(body.body(first, zero, 3)), !generic) << body.label;
        // In the generic body the NaN replaces the 1 and the 5 then replaces the NaN, so the 1 is
        // forgotten. The wide body passes over the NaN and keeps 1.
        EXPECT_EQ(body.body(middle, zero, 3), generic ? 5.0f : 1.0f) << body.label;
        EXPECT_EQ(std::isnan(body.body(last, zero, 3)), generic) << body.label;
    }
    for (auto& body : kt::AllBodies(MaxAbsDifferenceF)) {
        const bool generic = body.label == "generic";
        EXPECT_EQ(body.body(middle, zero, 3), 5.0f) << body.label;
        EXPECT_EQ(std::isnan(body.body(last, zero, 3)), generic) << body.label;
        // With a count of 2 the NaN in third place must have no effect.
        EXPECT_EQ(body.body(last, zero, 2), 5.0f) << body.label;
    }
}

TEST(Sums, FloorsOfNaNAndFusedSquaresFollowEachBody) {
    // A NaN element counts as the floor in the generic body and spoils the
    // sum in the wide body.
    const double a[2] = {kSumsNaN, 1}, b[2] = {0, 0};
    for (auto& body : kt::AllBodies(AbsDistanceFlooredWideD)) {
        const double r = body.body(a, b, 2, -1.0);
        if (body.label == "generic") {
            EXPECT_EQ(r, 2) << body.label; // |-1 - 0| + |1 - 0|
        } else {
            EXPECT_TRUE(std::isnan(r)) << body.label;
        }
    }
    // The D forms of the squared and fourth-power kernels: the generic body
    // rounds each product, the wide body adds the last one with one rounding.
    // Data on which both sums show the fusing: sought among seeds.
    std::vector<double> x(64), y(64);
    double plainSquares = 0, fusedSquares = 0, plainFourth = 0, fusedFourth = 0;
    // Both pairs start equal, so at least one seed is tried. The search ends at the first seed
    // that separates plain from fused sums for squares and fourth powers alike; without such data
    // the exact comparisons below could not tell the bodies apart.
    for (uint32_t seed = 1; seed < 1000 && (plainSquares == fusedSquares || plainFourth == fusedFourth);
         ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> uniform(-1, 1);
        plainSquares = fusedSquares = plainFourth = fusedFourth = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = uniform(rng);
            y[i] = uniform(rng);
            const double d = x[i] - y[i];
            const double square = d * d;
            plainSquares = plainSquares + square;
            fusedSquares = std::fma(d, d, fusedSquares);
            // square is already rounded for both variants; just its product with itself goes into
            // the fused addition.
            const double fourth = square * square;
            plainFourth = plainFourth + fourth;
            fusedFourth = std::fma(square, square, fusedFourth);
        }
    }
    ASSERT_NE(plainSquares, fusedSquares) << "the data shows no fusing";
    ASSERT_NE(plainFourth, fusedFourth) << "the data shows no fusing";
    // The second pass uses a floor of -100, far below data between -1 and 1, so the floored
    // kernels must return the very same sums.
    for (int floored = 0; floored < 2; ++floored) {
        const int32_t n = (int32_t)x.size();
        auto squares = [&](ZDistanceDKernel* plain, ZDistanceFlooredDKernel* low) {
            return floored ? low(x.data(), y.data(), n, -100.0) : plain(x.data(), y.data(), n);
        };
        const auto& squaredBodies = SquaredDistanceD.Bodies();
        const auto& squaredFlooredBodies = SquaredDistanceFlooredD.Bodies();
        const auto& fourthBodies = FourthPowerDistanceD.Bodies();
        const auto& fourthFlooredBodies = FourthPowerDistanceFlooredD.Bodies();
        EXPECT_EQ(squares(squaredBodies.generic, squaredFlooredBodies.generic), plainSquares);
        EXPECT_EQ(squares(fourthBodies.generic, fourthFlooredBodies.generic), plainFourth);
        // These bodies are called directly, not through the kernel, so the processor's level has
        // to be checked first: AVX2 instructions fault where they are not supported.
        if (GetCPULevel() >= 8) {
            EXPECT_EQ(squares(squaredBodies.avx2, squaredFlooredBodies.avx2), fusedSquares);
            EXPECT_EQ(squares(fourthBodies.avx2, fourthFlooredBodies.avx2), fusedFourth);
        }
    }
}

// Compares kernels of two arrays and no scalar. Widening a float result to double is exact, so one
// strict comparison serves both result types.
template <class T, class R> void ComparePair(const ZKernel<R(const T*, const T*, int32_t)>& kernel) {
    kt::CompareResults<T>(
        kernel, nullptr, 2,
        [](auto* body, T* const* src, int32_t n, const T*) { return (double)body(src[0], src[1], n); },
        [](double a, double b, const auto&) { return SameResult(a, b); });
}

template <class T, class R, class... S>
void CompareScalars(const ZKernel<R(const T*, const T*, int32_t, S...)>& kernel) {
    kt::CompareResults<T>(
        kernel, nullptr, 2,
        [](auto* body, T* const* src, int32_t n, const T* s) {
            // The branch must be settled at compile time: a body with one scalar cannot be called
            // with two, so the other call would not compile.
            if constexpr (sizeof...(S) == 1) {
                return (double)body(src[0], src[1], n, s[0]);
            } else {
                return (double)body(src[0], src[1], n, s[0], s[1]);
            }
        },
        [](double a, double b, const auto&) { return SameResult(a, b); });
}

// Inputs without NaN (elements and scalars), for the kernels whose bodies
// differ only on NaN.
template <class T> struct NoNaN {
    // A pair passes unchecked as soon as a NaN stands anywhere in the inputs, even where it could
    // not reach the result; otherwise the wrapped check decides. check is captured by value
    // because the returned lambda outlives this call.
    template <class Check> static auto Wrap(Check check) {
        return [check](double a, double b, const kt::Inputs<T>& in) {
            for (const auto& s : in.sources) {
                for (T v : s) {
                    if (std::isnan(v)) return true;
                }
            }
            for (T v : in.scalars) {
                if (std::isnan(v)) return true;
            }
            return check(a, b, in);
        };
    }
};

TEST(Sums, AllBodiesAgreeWithTheGenericBody) {
    ComparePair<float>(SumAbsProductF);
    ComparePair<double>(SumAbsProductD);
    ComparePair<float>(SumAbsProductWideF);
    ComparePair<double>(SumAbsProductWideD);
    // These kernels take a single array, so the source count is 1 and the pair helpers do not fit.
    for (const auto* kernel : {&SumF, &SumAbsF}) {
        kt::CompareResults<float>(
            *kernel, nullptr, 1,
            [](auto* body, float* const* src, int32_t n, const float*) { return body(src[0], n); },
            [](double a, double b, const auto&) { return SameResult(a, b); });
    }
    for (const auto* kernel : {&SumD, &SumAbsD}) {
        kt::CompareResults<double>(
            *kernel, nullptr, 1,
            [](auto* body, double* const* src, int32_t n, const double*) { return body(src[0], n); },
            [](double a, double b, const auto&) { return SameResult(a, b); });
    }
    // Extremes: identical unless a term is NaN (or, for ratios, a zero).
    auto extreme = [](auto* body, auto* const* src, int32_t n, const auto*) {
        return (double)body(src[0], src[1], n);
    };
    // The comparison itself is strict; the wrapper around it lets NaN inputs through.
    auto noNaN = [](double a, double b, const auto&) { return SameResult(a, b); };
    kt::CompareResults<float>(MinAbsDifferenceF, nullptr, 2, extreme, NoNaN<float>::Wrap(noNaN));
    kt::CompareResults<double>(MaxAbsDifferenceD, nullptr, 2, extreme, NoNaN<double>::Wrap(noNaN));
    // Ratios: the same where no term is NaN (0 / 0 and infinity / infinity
    // among them), up to the sign of a zero.
    auto ratio = [](double a, double b, const auto& in) {
        for (size_t i = 0; i < in.sources[0].size(); ++i) {
            if (std::isnan((double)in.sources[0][i] / (double)in.sources[1][i])) return true;
        }
        return SameResult(a, b) || (a == 0 && b == 0);
    };
    kt::CompareResults<float>(MaxRatioF, nullptr, 2, extreme, ratio);
    kt::CompareResults<double>(MaxRatioD, nullptr, 2, extreme, ratio);
}

// The unfloored kernels are compared without a NaN filter. SquaredDistanceD and
// FourthPowerDistanceD are left out because their wide bodies fuse the last product and so differ
// in rounding, as the test above pins.
TEST(Sums, DistanceBodiesAgreeWithTheGenericBody) {
    ComparePair<float>(AbsDistanceF);
    ComparePair<double>(AbsDistanceD);
    ComparePair<float>(AbsDistanceWideF);
    ComparePair<double>(AbsDistanceWideD);
    ComparePair<float>(SquaredDistanceF);
    ComparePair<float>(CubedDistanceF);
    ComparePair<double>(CubedDistanceD);
    ComparePair<float>(FourthPowerDistanceF);
    CompareScalars<float>(PowerDistanceF);
    CompareScalars<double>(PowerDistanceD);
    // Floored forms: identical but for NaN elements.
    auto floored = [](auto* body, auto* const* src, int32_t n, const auto* s) {
        return (double)body(src[0], src[1], n, s[0]);
    };
    auto same = [](double a, double b, const auto&) { return SameResult(a, b); };
    kt::CompareResults<float>(AbsDistanceFlooredF, nullptr, 2, floored, NoNaN<float>::Wrap(same));
    kt::CompareResults<double>(AbsDistanceFlooredD, nullptr, 2, floored, NoNaN<double>::Wrap(same));
    kt::CompareResults<float>(AbsDistanceFlooredWideF, nullptr, 2, floored, NoNaN<float>::Wrap(same));
    kt::CompareResults<float>(SquaredDistanceFlooredF, nullptr, 2, floored, NoNaN<float>::Wrap(same));
    kt::CompareResults<float>(CubedDistanceFlooredF, nullptr, 2, floored, NoNaN<float>::Wrap(same));
    kt::CompareResults<double>(CubedDistanceFlooredD, nullptr, 2, floored, NoNaN<double>::Wrap(same));
    kt::CompareResults<float>(FourthPowerDistanceFlooredF, nullptr, 2, floored, NoNaN<float>::Wrap(same));
    // This kernel takes two scalars, so the one-scalar call above cannot serve it.
    kt::CompareResults<float>(
        PowerDistanceFlooredF, nullptr, 2,
        [](auto* body, float* const* src, int32_t n, const float* s) {
            return body(src[0], src[1], n, s[0], s[1]);
        },
        NoNaN<float>::Wrap(same));
}

} // namespace
