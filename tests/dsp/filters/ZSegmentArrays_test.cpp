/*
 * Checks the array functions for stairs, sine segments and power curves, and the vector sine,
 * logarithm and exponential approximations, against reference values. A kernel's bodies are
 * gathered by AllBodies or WideBodies and run through RunArray, which places the data in guarded
 * memory and repeats the run in place. On top of that, wide bodies are compared with the generic
 * one within a tolerance, the emulated AVX-512 body with the AVX2 one bit by bit, and special
 * inputs with exact values at every count from 1 to 17. The approximations are reached through
 * tables of function pointers, with the AVX2 set included only where the processor supports it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/dsp/filters/ApproxProbe.h"

// The AVX-512 bodies built on the emulation layer (ZSegmentArrays_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
// The Kernel names are function types, so these lines declare functions, not variables; the
// definitions are in the test library named above.
ZStairsArrayFKernel StairsArrayF;
ZStairsArrayDKernel StairsArrayD;
ZSineSegmentArrayFKernel SineSegmentArrayF;
ZSineSegmentArrayDKernel SineSegmentArrayD;
ZPowerCurveArrayFKernel PowerCurveArrayF;
ZPowerCurveArrayDKernel PowerCurveArrayD;
} // namespace kernels::avx512_emulated

namespace segment_arrays_test {

namespace emulated = kernels::avx512_emulated;

using L = long double;
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// About 17 float or 45 double epsilons. CompareWithGeneric scales it by 4 + |reference|, so a
// float result near 1 may be off by 1e-5.
template <class T> T Tolerance() {
    return sizeof(T) == 4 ? (T)2e-6 : (T)1e-14;
}

// The emulated AVX-512 body of each array function.
ZStairsArrayFKernel* Emulated(const ZKernel<ZStairsArrayFKernel>&) {
    return &emulated::StairsArrayF;
}
ZStairsArrayDKernel* Emulated(const ZKernel<ZStairsArrayDKernel>&) {
    return &emulated::StairsArrayD;
}
ZSineSegmentArrayFKernel* Emulated(const ZKernel<ZSineSegmentArrayFKernel>&) {
    return &emulated::SineSegmentArrayF;
}
ZSineSegmentArrayDKernel* Emulated(const ZKernel<ZSineSegmentArrayDKernel>&) {
    return &emulated::SineSegmentArrayD;
}
ZPowerCurveArrayFKernel* Emulated(const ZKernel<ZPowerCurveArrayFKernel>&) {
    return &emulated::PowerCurveArrayF;
}
ZPowerCurveArrayDKernel* Emulated(const ZKernel<ZPowerCurveArrayDKernel>&) {
    return &emulated::PowerCurveArrayD;
}

// Every body of an array function, with the generic one first and the
// emulated AVX-512 one last.
template <class F> std::vector<kt::NamedBody<F>> AllBodies(const ZKernel<F>& kernel) {
    return kt::AllBodies(kernel, Emulated(kernel));
}
// Without the generic body, for tests that use it as the reference or expect the wide bodies to
// behave differently from it.
template <class F> std::vector<kt::NamedBody<F>> WideBodies(const ZKernel<F>& kernel) {
    return kt::WideBodies(kernel, Emulated(kernel));
}

// Runs body over in[0..count) on guarded arrays, out of place, and checks
// that in place gives the same.
template <class T, class P, class F>
std::vector<T> RunArray(F* body, const P& params, const std::vector<T>& in, bool againstEnd) {
    const int32_t n = (int32_t)in.size();
    // The regions have room for one element more than the data, which is placed against the end or
    // the start, so that an access beyond either side can be noticed.
    kt::GuardedRegion outRegion(sizeof(T) * (n + 1)), inRegion(sizeof(T) * (n + 1));
    T* out = outRegion.Place<T>(n, againstEnd);
    T* src = inRegion.Place<T>(n, againstEnd);
    std::copy(in.begin(), in.end(), src);
    body(&params, out, src, n);
    // Saved before the second run, which overwrites src with its own output and so has to come
    // last.
    std::vector<T> result(out, out + n);
    body(&params, src, src, n);
    EXPECT_EQ(kt::FirstDifferenceAt(src, result), -1) << "in place";
    return result;
}

// Every pass of every body (counts 1 to 17 and a longer one) against the
// generic body, on positions across the shape.
template <class T, class P, class F>
void CompareWithGeneric(const ZKernel<F>& kernel, const P& params, T low, T high) {
    std::mt19937 rng(50);
    std::uniform_real_distribution<double> position(low, high);
    // Count 18 stands for the long array of 1000 elements; the counts up to 17 are used as they
    // are.
    for (int32_t count = 1; count <= 17 || count == 18; ++count) {
        const int32_t n = count == 18 ? 1000 : count;
        std::vector<T> in(n);
        for (T& x : in)
            x = (T)position(rng);
        for (bool againstEnd : {true, false}) {
            // The reference runs with the same placement as the wide bodies, so a difference can
            // only come from the body.
            const std::vector<T> ref = RunArray(kernel.Bodies().generic, params, in, againstEnd);
            for (const auto& wide : WideBodies(kernel)) {
                const std::vector<T> out = RunArray(wide.body, params, in, againstEnd);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], ref[i], Tolerance<T>() * (4 + std::fabs(ref[i])))
                        << kernel.Name() << " " << wide.label << " count " << n << " element " << i << " at "
                        << in[i];
            }
        }
    }
}

TEST(SegmentArrays, WideBodiesAgreeWithTheGenericOnesInEveryPass) {
    const PowerCurveParamsF powerF{0.5f, 0.5f, -0.2f, 1.3f, 1.7f, 1.4f};
    const PowerCurveParamsD powerD{0.5, 0.5, -0.2, 1.3, 1.7, 1.4};
    // With offset 0.5 and scale 0.5 the positions -2 to 2.5 become u = -0.75 to 1.5: before the
    // curve, on it and past its end.
    CompareWithGeneric(PowerCurveArrayF, powerF, -2.0f, 2.5f);
    CompareWithGeneric(PowerCurveArrayD, powerD, -2.0, 2.5);
    const SineSegmentParamsF sineF{0.1f, 5.0f, 0.4f, 0.9f};
    const SineSegmentParamsD sineD{0.1, 5.0, 0.4, 0.9};
    CompareWithGeneric(SineSegmentArrayF, sineF, -20.0f, 20.0f);
    CompareWithGeneric(SineSegmentArrayD, sineD, -20.0, 20.0);
    // Stairs: away from their jumps (2^-6 wide stairs hit by 2^-10 positions
    // are exact).
    const StairsParamsF stairsF{0.25f, 64.0f, 0.5f, 0.75f};
    const StairsParamsD stairsD{0.25, 64.0, 0.5, 0.75};
    CompareWithGeneric(StairsArrayF, stairsF, -3.0f, 3.0f);
    CompareWithGeneric(StairsArrayD, stairsD, -3.0, 3.0);
}

// The AVX-512 body on the emulation layer against the AVX2 body: the same
// formulas lane by lane, so the same bits, whatever the blocks' widths
// (counts 1 to 40 cover every pass of both).
template <class T, class P, class F>
void CompareEmulatedWithAvx2(const ZKernel<F>& kernel, const P& params, T low, T high) {
    // Calls the AVX2 body directly, without the dispatcher, so a caller has to make sure first
    // that the processor has AVX2.
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> position(low, high);
    for (int32_t n = 1; n <= 40; ++n) {
        std::vector<T> in(n);
        for (T& x : in)
            x = (T)position(rng);
        const std::vector<T> ref = RunArray(kernel.Bodies().avx2, params, in, true);
        // Placed at the other end of its region than the reference: the bits must not depend on
        // where the data lies either.
        const std::vector<T> out = RunArray(Emulated(kernel), params, in, false);
        ASSERT_EQ(kt::FirstDifferenceAt(out.data(), ref), -1) << kernel.Name() << " count " << n;
    }
}

TEST(SegmentArrays, Avx512BodiesGiveTheBitsOfTheAvx2Bodies) {
    if (GetCPULevel() < 8) GTEST_SKIP() << "no AVX2";
    CompareEmulatedWithAvx2(PowerCurveArrayF, PowerCurveParamsF{0.5f, 0.5f, -0.2f, 1.3f, 1.7f, 1.4f}, -2.0f,
                            2.5f);
    CompareEmulatedWithAvx2(PowerCurveArrayD, PowerCurveParamsD{0.5, 0.5, -0.2, 1.3, 1.7, 1.4}, -2.0, 2.5);
    CompareEmulatedWithAvx2(SineSegmentArrayF, SineSegmentParamsF{0.1f, 5.0f, 0.4f, 0.9f}, -200.0f, 200.0f);
    CompareEmulatedWithAvx2(SineSegmentArrayD, SineSegmentParamsD{0.1, 5.0, 0.4, 0.9}, -200.0, 200.0);
    // Stairs over the whole 32-bit range and beyond, where blocks give -2^31.
    CompareEmulatedWithAvx2(StairsArrayF, StairsParamsF{0.25f, 3e7f, 0.5f, 0.75f}, -100.0f, 100.0f);
    // At scale 3e7 a position of 100 gives 3e9, beyond 2^31 (about 2.147e9), so positions past
    // about 72 on either side leave the integer range while the others stay inside.
    CompareEmulatedWithAvx2(StairsArrayD, StairsParamsD{0.25, 3e7, 0.5, 0.75}, -100.0, 100.0);
}

// The value of every element of every pass of every body for one input.
template <class T, class P, class F>
std::vector<std::vector<T>> EveryPass(const ZKernel<F>& kernel, const P& params, T x) {
    std::vector<std::vector<T>> results;
    for (const auto& body : AllBodies(kernel)) {
        // All elements of an array are equal, so whichever pass handles an element, main block or
        // remainder, the same value is expected of it.
        for (int32_t n = 1; n <= 17; ++n)
            results.push_back(RunArray(body.body, params, std::vector<T>(n, x), true));
    }
    return results;
}

template <class T> void ExpectAll(const std::vector<std::vector<T>>& results, T expected, const char* what) {
    for (const auto& r : results)
        for (size_t i = 0; i < r.size(); ++i)
            ASSERT_TRUE(kt::Identical(r[i], expected))
                << what << ": element " << i << " of " << r.size() << " is " << r[i] << ", not " << expected;
}

// Worked through: x = 1 gives u = 0 and the start value 0.25; x = 3 gives u = 1 and 0.25 + 2 =
// 2.25; x = 7 gives u = 3 and stays at 2.25. x = -0.5 gives u = -0.75, whose power 1.5 or 2.5 is
// NaN, and the result is the end value 2.25, not the start value.
TEST(SegmentArrays, PowerCurvesAreExactAtTheirEndsAndFlatBeforeTheirStart) {
    // Offset -1, scale 0.5: u = (x - 1) / 2.
    const PowerCurveParamsF f{-1, 0.5f, 0.25f, 2, 1.5f, 2.5f};
    const PowerCurveParamsD d{-1, 0.5, 0.25, 2, 1.5, 2.5};
    ExpectAll(EveryPass(PowerCurveArrayF, f, 1.0f), 0.25f, "u = 0");
    ExpectAll(EveryPass(PowerCurveArrayD, d, 1.0), 0.25, "u = 0");
    ExpectAll(EveryPass(PowerCurveArrayF, f, 3.0f), 2.25f, "u = 1");
    ExpectAll(EveryPass(PowerCurveArrayD, d, 3.0), 2.25, "u = 1");
    ExpectAll(EveryPass(PowerCurveArrayF, f, 7.0f), 2.25f, "u > 1");
    ExpectAll(EveryPass(PowerCurveArrayD, d, 7.0), 2.25, "u > 1");
    // u < 0 with a non-integral exponent: u^p is NaN, the difference counts
    // as 0 in every pass of every body.
    ExpectAll(EveryPass(PowerCurveArrayF, f, -0.5f), 2.25f, "u < 0");
    ExpectAll(EveryPass(PowerCurveArrayD, d, -0.5), 2.25, "u < 0");
    // A NaN position makes the difference NaN as well.
    ExpectAll(EveryPass(PowerCurveArrayF, f, kNaNF), 2.25f, "NaN");
    ExpectAll(EveryPass(PowerCurveArrayD, d, kNaN), 2.25, "NaN");
}

TEST(SegmentArrays, SinesStartAtTheirLowestPoint) {
    // Centre 1 and amplitude 0.5 put the lowest point at 0.5, reached at position 0.5. The
    // tolerances below allow about one unit in the last place of 0.5, in float and in double.
    const SineSegmentParamsF f{0.5f, 3.0f, 1.0f, 0.5f};
    const SineSegmentParamsD d{0.5, 3.0, 1.0, 0.5};
    for (const auto& r : EveryPass(SineSegmentArrayF, f, 0.5f))
        for (float v : r)
            EXPECT_NEAR(v, 0.5f, 6e-8f);
    for (const auto& r : EveryPass(SineSegmentArrayD, d, 0.5))
        for (double v : r)
            EXPECT_NEAR(v, 0.5, 1.2e-16);
    ExpectAll(EveryPass(SineSegmentArrayD, d, kNaN), kNaN, "NaN");
}

TEST(SegmentArrays, WideBodiesTruncateTheLastElementsInFloatingPoint) {
    // g = 3e9 is beyond the 32-bit range: -2^31 through the integer, 3e9 in
    // floating point. Float arguments of 2e9 overflow the sine's octant
    // count: the vector blocks take the sine as 0.
    const StairsParamsD stairs{0, 1, 1, 1};
    const SineSegmentParamsF sine{0, 1, 3, 2};
    for (const auto& wide : WideBodies(StairsArrayD)) {
        for (int32_t n = 1; n <= 7; ++n) {
            const std::vector<double> out = RunArray(wide.body, stairs, std::vector<double>(n, 3e9), true);
            // Pairs of doubles go through the 32-bit integer, and an odd last element does not.
            // For n = 5, elements 0 to 3 are 1 - 2^31 and element 4 is 3000000001; for an even n
            // no element takes the floating-point way.
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(out[i], i < n / 2 * 2 ? 1 - 2147483648.0 : 1 + 3e9) << n << " " << i;
        }
    }
    // The generic body converts every element through the integer, the odd last one included.
    ExpectAll(std::vector<std::vector<double>>{RunArray(kernels::generic::StairsArrayD, stairs,
                                                        std::vector<double>(5, 3e9), true)},
              1 - 2147483648.0, "generic");
    for (const auto& wide : WideBodies(SineSegmentArrayF)) {
        // Eight floats, so that no remainder is left for another pass. With the sine taken as 0
        // only the centre, 3, remains.
        const std::vector<float> out = RunArray(wide.body, sine, std::vector<float>(8, 2e9f), true);
        ExpectAll(std::vector<std::vector<float>>{out}, 3.0f, "overflowing sine");
    }
    const StairsParamsF stairsF{0, 1, 1, 1};
    const std::vector<float> generic = RunArray(kernels::generic::StairsArrayF, stairsF,
                                                std::vector<float>{-1.5f, -0.5f, 0.5f, 2.999f, kNaNF}, true);
    // Truncation goes towards zero, so -0.5 and 0.5 share a stair, -1.5 gives 1 - 1 = 0 and 2.999
    // gives 1 + 2 = 3. NaN converts to -2^31, and adding 1 to that is lost in float precision.
    EXPECT_EQ(generic, (std::vector<float>{0, 1, 1, 3, 1 - 2147483648.0f}));
}

// The approximations of one instruction set over whole arrays.
struct Probes {
    const char* name;
    // Input comes first and output second here, the reverse of the array kernels' bodies.
    void (*SineF)(const float*, float*, int32_t);
    void (*LogF)(const float*, float*, int32_t);
    void (*ExpF)(const float*, float*, int32_t);
    void (*SineD)(const double*, double*, int32_t);
    void (*LogD)(const double*, double*, int32_t);
    void (*ExpD)(const double*, double*, int32_t);
};

// AVX2 where the processor has it, and AVX-512 on the emulation layer.
std::vector<Probes> ProbeSets() {
    namespace e = approx_probe::avx512_emulated;
    std::vector<Probes> sets = {
        {"avx512 (emulated)", e::SineF, e::LogF, e::ExpF, e::SineD, e::LogD, e::ExpD}};
    namespace a = approx_probe;
    // The emulated set is always there, so the approximation tests never loop over an empty list.
    // The AVX2 set must stay behind this check, since its instructions would fault on an older
    // processor.
    if (GetCPULevel() >= 8) sets.push_back({"avx2", a::SineF, a::LogF, a::ExpF, a::SineD, a::LogD, a::ExpD});
    return sets;
}

TEST(VectorApproximations, SinesAreWithinTheirErrorBounds) {
    for (const Probes& p : ProbeSets()) {
        SCOPED_TRACE(p.name);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> argument(-1000, 1000);
        std::vector<float> inF(4096), outF(4096);
        std::vector<double> inD(4096), outD(4096);
        for (size_t i = 0; i < inF.size(); ++i) {
            inF[i] = (float)argument(rng);
            inD[i] = argument(rng);
        }
        p.SineF(inF.data(), outF.data(), 4096);
        p.SineD(inD.data(), outD.data(), 4096);
        for (size_t i = 0; i < inF.size(); ++i) {
            // The bounds are absolute, about 0.8 float epsilons here and 4.5 double epsilons
            // below. The reference is computed in a wider type, so that its own rounding hardly
            // counts.
            ASSERT_NEAR(outF[i], std::sin((double)inF[i]), 1e-7) << inF[i];
            ASSERT_NEAR(outD[i], std::sin((L)inD[i]), 1e-15) << inD[i];
        }
    }
}

TEST(VectorApproximations, LogarithmsAndExponentialsAreWithinTheirErrorBounds) {
    for (const Probes& p : ProbeSets()) {
        SCOPED_TRACE(p.name);
        std::mt19937 rng(8);
        std::uniform_real_distribution<double> exponent(-80, 80);
        std::vector<float> uF(4096), lF(4096), eF(4096);
        std::vector<double> uD(4096), lD(4096), eD(4096);
        for (size_t i = 0; i < uF.size(); ++i) {
            // e^-80 to e^80 stays among the normal floats, and 8 times the exponent, up to 640
            // either way, among the normal doubles. The ends of the ranges are left to the special
            // values test.
            uF[i] = (float)std::exp(exponent(rng));
            uD[i] = std::exp(exponent(rng) * 8);
        }
        p.LogF(uF.data(), lF.data(), 4096);
        p.LogD(uD.data(), lD.data(), 4096);
        // The exponentials take the logarithms just computed as their input, which keeps the
        // arguments in range. They are checked against the exact exponential of that input, not
        // against u, so an error of the logarithm is not counted twice.
        p.ExpF(lF.data(), eF.data(), 4096);
        p.ExpD(lD.data(), eD.data(), 4096);
        for (size_t i = 0; i < uF.size(); ++i) {
            const L lnF = std::log((L)uF[i]), lnD = std::log((L)uD[i]);
            // Relative to the logarithm, with a tiny absolute part for u close to 1, where the
            // logarithm and with it the relative bound approach 0.
            ASSERT_NEAR(lF[i], lnF, 2 * FLT_EPSILON * std::fabs(lnF) + 1e-9) << uF[i];
            ASSERT_NEAR(lD[i], lnD, 2 * DBL_EPSILON * std::fabs(lnD) + 1e-18) << uD[i];
            ASSERT_NEAR(eF[i], std::exp((L)lF[i]), 3 * FLT_EPSILON * eF[i]) << lF[i];
            ASSERT_NEAR(eD[i], std::exp((L)lD[i]), 3 * DBL_EPSILON * eD[i]) << lD[i];
        }
    }
}

// Comparing bits tells one NaN from another, which neither == nor isnan can. A float fills the low
// four bytes on x86 and the rest stay 0, so the result compares directly with a 32-bit constant.
template <class T> uint64_t Bits(T v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

TEST(VectorApproximations, SpecialValuesOfLogarithmAndExponential) {
    for (const Probes& p : ProbeSets()) {
        SCOPED_TRACE(p.name);
        using LF = std::numeric_limits<float>;
        const float inf = LF::infinity();
        // Sixteen floats fill one AVX-512 vector; the elements not listed are 0 and are not
        // checked.
        const float u[16] = {0.0f, -0.0f, LF::denorm_min(), -1.0f, -inf, inf, kNaNF, 1.0f};
        float l[16];
        p.LogF(u, l, 16);
        EXPECT_EQ(l[0], -inf);
        EXPECT_EQ(l[1], -inf);
        // A denormal counts as zero: the true logarithm would be about -103.3.
        EXPECT_EQ(l[2], -inf);
        // Negative arguments give a quiet NaN with a payload of its own, whereas a NaN argument
        // comes back with its bits unchanged, as l[6] shows.
        EXPECT_EQ(Bits(l[3]), 0x7FC00101u);
        EXPECT_EQ(Bits(l[4]), 0x7FC00101u);
        EXPECT_EQ(l[5], inf);
        EXPECT_EQ(Bits(l[6]), Bits(kNaNF));
        EXPECT_EQ(l[7], 0.0f);
        const float v[16] = {-inf, inf, kNaNF, 87.3f, -87.3f, 0.0f, 1.0f, -1.0f};
        float e[16];
        p.ExpF(v, e, 16);
        EXPECT_EQ(e[0], 0.0f);
        EXPECT_EQ(e[1], inf);
        EXPECT_TRUE(std::isnan(e[2]));
        // The range ends a little before the format's: e^87.3 is about 8.2e37 and would still fit
        // a float, but gives infinity. Likewise e^-87.3, just above the smallest normal float,
        // gives 0.
        EXPECT_EQ(e[3], inf);
        EXPECT_EQ(e[4], 0.0f);
        EXPECT_EQ(e[5], 1.0f);
        EXPECT_NEAR(e[6], 2.7182817f, 3e-7f);
        EXPECT_NEAR(e[7], 0.36787945f, 5e-8f);

        using LD = std::numeric_limits<double>;
        const double infD = LD::infinity();
        const double uD[8] = {0.0, LD::denorm_min(), -2.0, -infD, infD, kNaN, 1.0, 0.5};
        double lD[8];
        p.LogD(uD, lD, 8);
        EXPECT_EQ(lD[0], -infD);
        EXPECT_EQ(lD[1], -infD);
        EXPECT_EQ(Bits(lD[2]), 0x7FF8000000000101u);
        EXPECT_EQ(Bits(lD[3]), 0x7FF8000000000101u);
        EXPECT_EQ(lD[4], infD);
        EXPECT_TRUE(std::isnan(lD[5]));
        EXPECT_EQ(lD[6], 0.0);
        EXPECT_NEAR(lD[7], -0.6931471805599453, 2e-16);
        // As in float, the cut comes early: e^708.39 is still below the largest double, whose
        // logarithm is about 709.78, yet infinity is expected. The four elements not listed are 0
        // and only fill the vector.
        const double vD[8] = {-infD, 708.39, -708.39, kNaN};
        double eD[8];
        p.ExpD(vD, eD, 8);
        EXPECT_EQ(eD[0], 0.0);
        EXPECT_EQ(eD[1], infD);
        EXPECT_EQ(eD[2], 0.0);
        EXPECT_TRUE(std::isnan(eD[3]));
    }
}

} // namespace segment_arrays_test
