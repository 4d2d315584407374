/*
 * Checks the kernels that move array elements toward a bound, a product or another array's
 * elements, along with relatives that add, subtract or apply a geometric gain. The blends compute
 * v + (target - v) * amount in place. Small hand-computed cases go through kt::AllBodies, so the
 * generic body and the wide ones this processor can run must meet the same expected numbers.
 * BlCompare then feeds awkward random inputs to the wide bodies and judges them against the
 * generic one: exactly for the gains and scalar products, within a rounding tolerance for the
 * blends and the scaled subtraction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/ZBlends.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

using L = long double;

// The scalar-bound blends on -2, -0.5, 0.5, 2 with the bound 0.
struct BlBoundCase {
    // True runs BlendTowardFloorF, whose target is the larger of element and bound; false runs
    // BlendTowardCeilingF, whose target is the smaller.
    bool floor;
    float amount;
    std::vector<float> expected;
};

TEST(Blends, AmountsMoveTowardTheTargetOnEveryBody) {
    const std::vector<float> start = {-2, -0.5f, 0.5f, 2};
    const BlBoundCase cases[] = {
        {true, 0, {-2, -0.5f, 0.5f, 2}},     {true, 1, {0, 0, 0.5f, 2}},    // half-wave rectifier
        {true, 0.5f, {-1, -0.25f, 0.5f, 2}}, {true, 2, {2, 0.5f, 0.5f, 2}}, // overshoot
        {true, -1, {-4, -1, 0.5f, 2}},       {false, 1, {-2, -0.5f, 0, 0}}, // away; ceiling
        {false, 0.5f, {-2, -0.5f, 0.25f, 1}}};
    for (const BlBoundCase& c : cases) {
        for (auto& b : kt::AllBodies(c.floor ? BlendTowardFloorF : BlendTowardCeilingF)) {
            std::vector<float> v = start;
            // For v = -2 and bound 0 the floor's target is 0, so amount 0.5 gives -2 + 2 * 0.5 =
            // -1 and amount 2 gives 2. Such small binary fractions are computed without rounding,
            // so fused and unfused bodies agree and the comparison can be exact.
            b.body(v.data(), 4, 0.0f, c.amount);
            EXPECT_EQ(v, c.expected) << b.label << " floor " << c.floor << " amount " << c.amount;
        }
    }
    // The target here is m * v: at amount 0.5, v = 4 with m = -1 gives 4 + (-4 - 4) * 0.5 = 0.
    const double m[3] = {2, 0.5, -1}, w[3] = {1, 1, 1};
    for (auto& b : kt::AllBodies(BlendTowardProductD)) {
        std::vector<double> v = {4, 4, 4};
        b.body(v.data(), m, 3, 1.0);
        EXPECT_EQ(v, (std::vector<double>{8, 2, -4})) << b.label;
        v = {4, 4, 4};
        b.body(v.data(), m, 3, 0.5);
        EXPECT_EQ(v, (std::vector<double>{6, 3, 0})) << b.label;
    }
    for (auto& b : kt::AllBodies(BlendTowardMaxD)) {
        std::vector<double> v = {0, 2, 1};
        b.body(v.data(), w, 3, 1.0);
        EXPECT_EQ(v, (std::vector<double>{1, 2, 1})) << b.label;
    }
    for (auto& b : kt::AllBodies(BlendTowardMinD)) {
        std::vector<double> v = {0, 2, 1};
        b.body(v.data(), w, 3, 0.5);
        EXPECT_EQ(v, (std::vector<double>{0, 1.5, 1})) << b.label;
    }
}

TEST(Blends, GainsProductsAndScaledUpdatesOnEveryBody) {
    const double src[4] = {3, 5, 7, 9};
    for (auto& b : kt::AllBodies(GeometricGainD)) {
        double dst[4];
        // Element i is src[i] times the ratio to the power i, so the first one is unscaled even at
        // ratio 0, and at ratio 0.5 the last is 9 * 0.125 = 1.125.
        b.body(dst, src, 4, 0.0);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{3, 0, 0, 0})) << b.label;
        b.body(dst, src, 4, 1.0);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{3, 5, 7, 9})) << b.label;
        b.body(dst, src, 4, 0.5);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{3, 2.5, 1.75, 1.125})) << b.label;
    }
    for (auto& b : kt::AllBodies(AddScalarProductF)) {
        std::vector<float> v = {1, 2};
        b.body(v.data(), 2, 0.5f, 4.0f);
        EXPECT_EQ(v, (std::vector<float>{3, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(SubtractScalarProductD)) {
        std::vector<double> v = {1, 2};
        b.body(v.data(), 2, 0.5, 4.0);
        EXPECT_EQ(v, (std::vector<double>{-1, 0})) << b.label;
    }
    const float s[2] = {2, -4};
    for (auto& b : kt::AllBodies(SubtractScaledF)) {
        std::vector<float> v = {1, 1};
        b.body(v.data(), s, 2, 0.25f);
        EXPECT_EQ(v, (std::vector<float>{0.5f, 2})) << b.label;
    }
    // The float gain runs in double: 0.1 to the 30th, not a float chain.
    std::vector<float> ones(40, 1.0f), out(40);
    for (auto& b : kt::AllBodies(GeometricGainF)) {
        b.body(out.data(), ones.data(), 40, 0.1);
        // The last gain, about 1e-39, is a denormal float, so a body that flushed small results to
        // zero would fail here.
        double g = 1;
        for (int i = 0; i < 40; ++i, g *= 0.1)
            EXPECT_EQ(out[i], (float)g) << b.label << " " << i;
    }
    // Zero elements placed at the end give a pointer to the guard page itself, and the source is
    // null, so touching even one element for count 0 or -1 would fault.
    kt::GuardedRegion region(64);
    for (auto& b : kt::AllBodies(BlendTowardMinF))
        b.body(region.Place<float>(0, true), nullptr, 0, 1.0f);
    for (auto& b : kt::AllBodies(GeometricGainF))
        b.body(region.Place<float>(0, true), nullptr, -1, 1.0);
}

TEST(Blends, AddScaledAltIsAddScaledBitForBitAtEveryLevel) {
    EXPECT_EQ(AddScaledAltF.Bodies().generic, AddScaledF.Bodies().generic);
    EXPECT_EQ(AddScaledAltF.Bodies().avx2, AddScaledF.Bodies().avx2);
    EXPECT_EQ(AddScaledAltD.Bodies().generic, AddScaledD.Bodies().generic);
    EXPECT_EQ(AddScaledAltD.Bodies().avx2, AddScaledD.Bodies().avx2);
    EXPECT_NE(AddScaledAltF.Resolver(), AddScaledF.Resolver());
    // AVX2 bodies need level 8 and AVX-512 bodies level 9, so these levels fall on both sides of
    // each step.
    for (int32_t level : {0, 7, 8, 9}) {
        EXPECT_EQ(AddScaledAltF.BodyForLevel(level), AddScaledF.BodyForLevel(level)) << level;
        EXPECT_EQ(AddScaledAltD.BodyForLevel(level), AddScaledD.BodyForLevel(level)) << level;
    }
    std::mt19937 rng(6);
    std::vector<float> src(500), values(500);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = kt::AwkwardValue<float>(rng);
        values[i] = kt::AwkwardValue<float>(rng);
    }
    std::vector<float> a = values, b = values;
    // The factor 1 + 2^-12 is exact in float, but its product with a long significand is not, so
    // fused and unfused bodies could differ in the last bit. Calling the kernels themselves tests
    // the bodies they select.
    AddScaledAltF(a.data(), src.data(), 500, 1.0f + 0x1p-12f);
    AddScaledF(b.data(), src.data(), 500, 1.0f + 0x1p-12f);
    EXPECT_EQ(kt::FirstDifferenceAt(a.data(), b), -1);
}

// Several parameters share a type, so swapping two kernels in a call still compiles; the order
// must match the checks below.
template <class T, class Pair, class Array, class Gain>
void BlCompare(const ZKernel<Gain>& geometric, const ZKernel<Pair>& addProduct,
               const ZKernel<Pair>& subProduct, const ZKernel<Pair>& floor, const ZKernel<Pair>& ceiling,
               const ZKernel<Array>& product, const ZKernel<Array>& subtractScaled,
               const ZKernel<Array>& toMax, const ZKernel<Array>& toMin) {
    auto pair = [](auto* body, T* dst, T* const*, int32_t n, const T* s) { body(dst, n, s[0], s[1]); };
    // Both adapters pass scalars[1] as the amount, and the checks read it from there, so the index
    // must change in all of them together.
    auto array = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) { body(dst, src[0], n, s[1]); };
    kt::CompareBodies<T>(addProduct, nullptr, 0, pair, kt::Exact());
    kt::CompareBodies<T>(subProduct, nullptr, 0, pair, kt::Exact());
    // The ratios give slow decay, no change, a cut after the first element, growth with
    // alternating sign, and underflow: powers of 1e-3 vanish even in double after about 108 steps.
    for (double r : {0.999, 1.0, 0.0, -1.01, 1e-3}) {
        kt::CompareBodies<T>(
            geometric, nullptr, 1,
            [r](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n, r); },
            kt::Exact());
    }
    auto v = [](const kt::Inputs<T>& in, size_t i) { return (L)in.dst[i]; };
    // Builds a check from a function that gives element i's target. When the target or the generic
    // result is NaN, the only pair refused is a generic NaN against a wide number.
    auto blendCheck = [v](auto target) {
        return [v, target](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            const T t = target(in, i);
            // Zeros of either sign and NaN bounds are not fixed.
            if (std::isnan(t) || std::isnan(ref))
                return std::isnan(out) || std::isnan(ref) == std::isnan(out);
            // The tolerance grows with the terms, not with the result, which may be tiny after
            // cancellation: v = -2, target 0 and amount 0.5 give terms 1 and -2, so about 12
            // epsilons are allowed.
            return kt::CloseAsFused(ref, out, {((L)t - v(in, i)) * (L)in.scalars[1], v(in, i)});
        };
    };
    // Both helpers return a when either argument is NaN, so argument order matters: the bound
    // comes first for floor and ceiling, the element first for the array forms.
    auto larger = [](T a, T b) { return a < b ? b : a; };
    auto smaller = [](T a, T b) { return b < a ? b : a; };
    kt::CompareBodies<T>(floor, nullptr, 0, pair, blendCheck([&](const kt::Inputs<T>& in, size_t i) {
                             return larger(in.scalars[0], in.dst[i]);
                         }));
    kt::CompareBodies<T>(ceiling, nullptr, 0, pair, blendCheck([&](const kt::Inputs<T>& in, size_t i) {
                             return smaller(in.scalars[0], in.dst[i]);
                         }));
    kt::CompareBodies<T>(toMax, nullptr, 1, array, blendCheck([&](const kt::Inputs<T>& in, size_t i) {
                             return larger(in.dst[i], in.sources[0][i]);
                         }));
    kt::CompareBodies<T>(toMin, nullptr, 1, array, blendCheck([&](const kt::Inputs<T>& in, size_t i) {
                             return smaller(in.dst[i], in.sources[0][i]);
                         }));
    // The product's wide body rounds m * v - v once: compare with the exact target.
    kt::CompareBodies<T>(product, nullptr, 1, array, [v](T ref, T out, const kt::Inputs<T>& in, size_t i) {
        const L target = (L)in.sources[0][i] * v(in, i);
        const L amount = in.scalars[1];
        // The target is a term of its own because it can overflow alone: with v at the top of the
        // range and m = 1.5, m * v is out of range although m * v - v is not. Such elements pass
        // with any result.
        return kt::CloseAsFused(ref, out, {target, target * amount, v(in, i) * amount, v(in, i)});
    });
    kt::CompareBodies<T>(
        subtractScaled, nullptr, 1, array, [v](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            return kt::CloseAsFused(ref, out, {(L)in.sources[0][i] * (L)in.scalars[1], v(in, i)});
        });
}

TEST(Blends, AllBodiesAgreeWithTheGenericBody) {
    // A wide body this processor cannot run is reported as skipped, so the test can pass without
    // having compared it.
    BlCompare<float>(GeometricGainF, AddScalarProductF, SubtractScalarProductF, BlendTowardFloorF,
                     BlendTowardCeilingF, BlendTowardProductF, SubtractScaledF, BlendTowardMaxF,
                     BlendTowardMinF);
    BlCompare<double>(GeometricGainD, AddScalarProductD, SubtractScalarProductD, BlendTowardFloorD,
                      BlendTowardCeilingD, BlendTowardProductD, SubtractScaledD, BlendTowardMaxD,
                      BlendTowardMinD);
}

} // namespace
