/*
 * Runs the clamping, small-value replacement and soft-clip kernels body by body. Fixed examples
 * pin down thresholds, swapped bounds, NaN and signed zeros; after them kt::CompareBodies sets a
 * reference result against another body's result on the same inputs. The verdict depends on the
 * kernel: kt::Exact for replacement and zeroing, SameClamp for the clamps, whose bodies may differ
 * on NaN and zero signs, and two scalar formulas for the soft clip, one for each way of rounding.
 * The emulated AVX-512 functions join in as extra bodies for the kernels that have them.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/ZClamps.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// The Z...Kernel names are function types, so these lines declare functions, not variables, and
// their addresses have the same F* type as a kernel's own bodies. The namespace keeps them apart
// from the global kernels of the same names.
ZReplaceSmallFKernel ReplaceSmallF;
ZReplaceSmallDKernel ReplaceSmallD;
ZZeroBelowFKernel ZeroBelowF;
ZZeroBelowDKernel ZeroBelowD;
ZSoftClipFKernel SoftClipNegativeF;
ZSoftClipDKernel SoftClipNegativeD;
} // namespace kernels::avx512_emulated

namespace {

constexpr float kClampNaN = std::numeric_limits<float>::quiet_NaN();

// Runs a body out of place: the source is this function's own copy and the result goes to a second
// vector of equal size. The scalars reach the body unchanged, so their order must be the body's
// own.
template <class F, class... S> std::vector<float> Clamped(F* body, std::vector<float> src, S... scalars) {
    std::vector<float> dst(src.size());
    body(dst.data(), src.data(), (int32_t)src.size(), scalars...);
    return dst;
}

// Comparing the vectors with == would reject a correct NaN, since NaN never equals itself;
// kt::Identical lets an expected NaN match.
bool SameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!kt::Identical(a[i], b[i])) return false;
    }
    return true;
}

TEST(Clamps, ExamplesOnEveryBody) {
    // The element equal to the threshold, 0.001f, stays, so only magnitudes strictly below it are
    // replaced. A NaN passes through.
    for (auto& b : kt::AllBodies(ReplaceSmallF, &kernels::avx512_emulated::ReplaceSmallF)) {
        EXPECT_TRUE(SameFloats(Clamped(b.body, {0.0005f, -0.0005f, 0.001f, kClampNaN}, 0.001f, 0.0f),
                               {0, 0, 0.001f, kClampNaN}))
            << b.label;
    }
    // Here a NaN is replaced as well, unlike in ReplaceSmallF: the third element becomes 0. -2
    // stays because its magnitude counts, not its sign.
    for (auto& b : kt::AllBodies(ReplaceSmallInPlaceF)) {
        std::vector<float> values = {0.0005f, 0.001f, kClampNaN, -2};
        b.body(values.data(), 4, 0.001f, 0.0f);
        EXPECT_EQ(values, (std::vector<float>{0, 0.001f, 0, -2})) << b.label;
    }
    // No magnitude is taken here, so -3 is zeroed while 0.5, equal to the threshold, stays.
    // SameBits insists on +0, which == could not tell from -0.
    for (auto& b : kt::AllBodies(ZeroBelowD, &kernels::avx512_emulated::ZeroBelowD)) {
        double values[4] = {0.49, 0.5, -3, NAN};
        b.body(values, values, 4, 0.5);
        EXPECT_TRUE(kt::SameBits(values[0], 0.0)) << b.label;
        EXPECT_EQ(values[1], 0.5) << b.label;
        EXPECT_TRUE(kt::SameBits(values[2], 0.0)) << b.label;
        EXPECT_TRUE(std::isnan(values[3])) << b.label;
    }
    for (auto& b : kt::AllBodies(ClampArrayF)) {
        EXPECT_EQ(Clamped(b.body, {-0.5f, 0.25f, 7}, 0.0f, 1.0f), (std::vector<float>{0, 0.25f, 1}))
            << b.label;
        // With the bounds swapped the low one wins, as when min(x, high) is taken first and max
        // with low second: 7 goes to 0, then to 1.
        EXPECT_EQ(Clamped(b.body, {-0.5f, 0.25f, 7}, 1.0f, 0.0f), (std::vector<float>{1, 1, 1})) << b.label;
    }
    for (auto& b : kt::AllBodies(ClampSymmetricD)) {
        double values[3] = {-3, 3, 1.5};
        b.body(values, values, 3, 2.0);
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{-2, 2, 1.5})) << b.label;
        // Works on the result of the call before, {-2, 2, 1.5}. A limit of -2 makes the lower
        // bound +2 and the upper -2, and again the lower bound wins everywhere.
        b.body(values, values, 3, -2.0);
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{2, 2, 2})) << b.label;
    }
    for (auto& b : kt::AllBodies(ClampSymmetricArrayF)) {
        const float limits[3] = {1, 0.5f, 5};
        EXPECT_EQ(Clamped(b.body, {3, -3, -3}, limits), (std::vector<float>{1, -0.5f, -3})) << b.label;
    }
}

// NaN elements and zeros meeting a bound of the other sign: each body's own
// documented result.
TEST(Clamps, NaNAndOppositeZerosGiveEachBodysResult) {
    struct Case {
        const char* name;
        float x, low, high;
        // The generic body's result, and the one shared by the other bodies.
        float generic, wide;
    };
    // The generic column follows comparisons of the form "x < high ? x : high": a tie or a NaN
    // fails them and yields the bound, so NaN becomes 1 and -0 under +0 becomes +0. The wide
    // column keeps the element in those cases. Infinity is an ordinary large value to both.
    const std::vector<Case> clampArray = {
        {"NaN", kClampNaN, 0, 1, 1, kClampNaN},       {"-0 under high +0", -0.0f, -1, 0, 0, -0.0f},
        {"+0 under high -0", 0, -1, -0.0f, -0.0f, 0}, {"-0 over low +0", -0.0f, 0, 1, 0, -0.0f},
        {"+0 over low -0", 0, -0.0f, 1, -0.0f, 0},    {"infinity", INFINITY, 0, 1, 1, 1},
    };
    for (const Case& c : clampArray) {
        for (auto& b : kt::AllBodies(ClampArrayF)) {
            const float expected = b.label == "generic" ? c.generic : c.wide;
            EXPECT_TRUE(kt::Identical(Clamped(b.body, {c.x}, c.low, c.high)[0], expected))
                << c.name << " " << b.label;
        }
    }
    for (auto& b : kt::AllBodies(ClampSymmetricF)) {
        const bool generic = b.label == "generic";
        EXPECT_TRUE(kt::Identical(Clamped(b.body, {kClampNaN}, 2.0f)[0], generic ? 2.0f : kClampNaN))
            << b.label;
        // Limit +0: the bounds are -0 and +0.
        EXPECT_TRUE(kt::SameBits(Clamped(b.body, {0.0f}, 0.0f)[0], generic ? -0.0f : 0.0f)) << b.label;
    }
    for (auto& b : kt::AllBodies(ClampSymmetricArrayF)) {
        const bool generic = b.label == "generic";
        const float limits[2] = {2, 0};
        const auto out = Clamped(b.body, {kClampNaN, 0.0f}, limits);
        // The generic body sends NaN to the lower bound here, -2, whereas ClampSymmetricF sends it
        // to +2. A constant limits array is therefore no exact substitute for the scalar limit.
        EXPECT_TRUE(kt::Identical(out[0], generic ? -2.0f : kClampNaN)) << b.label;
        EXPECT_TRUE(kt::SameBits(out[1], generic ? -0.0f : 0.0f)) << b.label;
    }
}

// The values are 1, -2, 3, -4 and so on, so the smallest magnitude equals the threshold of 1 and
// nothing qualifies for replacement. A body that stored unchanged elements back would give the
// right values yet fail here.
TEST(Clamps, ReplaceInPlaceWritesNoElementThatPasses) {
    // The array is read-only: a single store faults.
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    kt::GuardedRegion region(page);
    float* values = region.Place<float>((int32_t)(page / sizeof(float)), true);
    for (size_t i = 0; i < page / sizeof(float); ++i)
        values[i] = (i % 2 ? -1.0f : 1.0f) * (float)(i + 1);
    // mprotect takes only a page-aligned address. The array fills exactly one page, 1024 floats
    // when pages have 4096 bytes, and must start on a page boundary.
    ASSERT_EQ(mprotect(values, page, PROT_READ), 0);
    // A stray store raises a signal that ends the whole test process instead of failing one
    // expectation.
    for (auto& b : kt::AllBodies(ReplaceSmallInPlaceF))
        b.body(values, (int32_t)(page / sizeof(float)), 1.0f, 0.0f);
    ASSERT_EQ(mprotect(values, page, PROT_READ | PROT_WRITE), 0);
}

// The scalar reference for the generic body, with each product and sum rounded separately.
// CompareSoftClip demands identical results, so regrouping the terms, even in an algebraically
// equal way, can break the comparison.
template <class T> T PlainSoftClip(T x) {
    using C = ZSoftClipConstants<T>;
    // The negated comparison also catches NaN, which returns unchanged, as do both zeros with
    // their signs.
    if (!(x < 0)) return x;
    // C::T is a member of the constants, not the template parameter T. An x equal to it already
    // takes the straight line.
    if (!(x > C::T)) return -(C::K7 * x + C::K8);
    const T s = x * x;
    return -((((s * s) * C::K1 + s * C::K2) + C::K3) * x + ((s * C::K4 + C::K5) * s + C::K6) * s);
}

// The wide bodies' evaluation, one rounding per fused step.
template <class T> T FusedSoftClip(T x) {
    using C = ZSoftClipConstants<T>;
    if (!(x < 0)) return x;
    if (!(x > C::T)) return -std::fma(C::K7, x, C::K8);
    const T s = x * x;
    // s * s is still a plain product with its own rounding, as is second * s below; only the
    // additions are fused with a multiplication.
    const T first = std::fma(s * s, C::K1, std::fma(s, C::K2, C::K3));
    const T second = std::fma(std::fma(s, C::K4, C::K5), s, C::K6);
    return -std::fma(first, x, second * s);
}

TEST(Clamps, SoftClipFollowsTheCurveWithItsOwnFloatConstants) {
    for (auto& b : kt::AllBodies(SoftClipNegativeD, &kernels::avx512_emulated::SoftClipNegativeD)) {
        // The first two values and the last are not below zero and must come back untouched, -0.0
        // with its sign. -10 lies on the straight line: -(0.16643 + 0.94610) = -1.11253.
        double values[6] = {0.7, 0, -1, -2.65, -10, -0.0};
        b.body(values, values, 6);
        EXPECT_EQ(values[0], 0.7);
        EXPECT_EQ(values[1], 0);
        EXPECT_NEAR(values[2], -0.76185, 1e-5) << b.label;
        EXPECT_NEAR(values[3], -0.99021, 1e-5) << b.label;
        EXPECT_NEAR(values[4], -1.11253, 1e-5) << b.label;
        EXPECT_TRUE(kt::SameBits(values[5], -0.0)) << b.label;
    }
    // The line below the bend, with the float literals: K8 is 0.94610244f,
    // not the float nearest the double K8.
    ASSERT_NE(ZSoftClipConstants<float>::K8, (float)ZSoftClipConstants<double>::K8);
    for (auto& b : kt::AllBodies(SoftClipNegativeF, &kernels::avx512_emulated::SoftClipNegativeF)) {
        const float x = -4.0f;
        // Both forms give about -1.012675 at -4, but the generic one rounds the product before
        // adding and the fused one rounds once, so the last bit may differ and each body needs its
        // own expectation.
        const float expected = b.label == "generic" ? -(-0.016643047f * x + 0.94610244f)
                                                    : -std::fma(-0.016643047f, x, 0.94610244f);
        EXPECT_EQ(Clamped(b.body, {x})[0], expected) << b.label;
    }
}

template <class T, class F> void CompareSoftClip(const ZKernel<F>& kernel, F* emulated) {
    kt::CompareBodies<T>(
        kernel, emulated, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n); },
        [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            // The two results are not compared with each other, because their roundings differ
            // legitimately. Each must match its own formula exactly.
            const T x = in.sources[0][i];
            return kt::Identical(ref, PlainSoftClip(x)) && kt::Identical(out, FusedSoftClip(x));
        });
}

// Identical, except where the element or a bound is NaN, or in the sign of
// a zero result (the clamps' documented differences).
template <class T> bool SameClamp(T ref, T out, T x, T low, T high) {
    // Gives up on the whole comparison for this element, since the bodies may choose a bound or
    // the NaN here.
    if (std::isnan(x) || std::isnan(low) || std::isnan(high)) return true;
    if (ref == 0 && out == 0) return true;
    return kt::Identical(ref, out);
}

// The number after the emulated body tells how many source arrays the lambda uses, and nullptr
// stands where a kernel has no emulated body.
template <class T, class Replace, class InPlace, class Zero, class Clamp, class Symmetric,
          class SymmetricArray>
void CompareClampBodies(const ZKernel<Replace>& replace, Replace* emulatedReplace,
                        const ZKernel<InPlace>& inPlace, const ZKernel<Zero>& zeroBelow, Zero* emulatedZero,
                        const ZKernel<Clamp>& clamp, const ZKernel<Symmetric>& symmetric,
                        const ZKernel<SymmetricArray>& symmetricArray) {
    kt::CompareBodies<T>(
        replace, emulatedReplace, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) { body(dst, src[0], n, s[0], s[1]); },
        kt::Exact());
    // No source arrays: the previous contents of dst are the input.
    kt::CompareBodies<T>(
        inPlace, nullptr, 0,
        [](auto* body, T* dst, T* const*, int32_t n, const T* s) { body(dst, n, s[0], s[1]); }, kt::Exact());
    kt::CompareBodies<T>(
        zeroBelow, emulatedZero, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) { body(dst, src[0], n, s[0]); },
        kt::Exact());
    kt::CompareBodies<T>(
        clamp, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
            // Puts the two scalars in order, so that low never exceeds high.
            body(dst, src[0], n, std::min(s[0], s[1]), std::max(s[0], s[1]));
        },
        [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            // Uses the raw scalars, because sorting can lose a NaN: std::min(1, NaN) and
            // std::max(1, NaN) both return 1.
            return SameClamp(ref, out, in.sources[0][i], in.scalars[0], in.scalars[1]);
        });
    kt::CompareBodies<T>(
        symmetric, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T* s) { body(dst, src[0], n, s[0]); },
        [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            return SameClamp(ref, out, in.sources[0][i], -in.scalars[0], in.scalars[0]);
        });
    kt::CompareBodies<T>(
        symmetricArray, nullptr, 2,
        [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n, src[1]); },
        [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            return SameClamp(ref, out, in.sources[0][i], -in.sources[1][i], in.sources[1][i]);
        });
    // In place over the limits.
    kt::CompareBodies<T>(
        symmetricArray, nullptr, 1,
        [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n, dst); },
        [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            // The body overwrites its limits with the results, so the verdict has to take them
            // from the recorded inputs.
            return SameClamp(ref, out, in.sources[0][i], -in.dst[i], in.dst[i]);
        });
}

TEST(Clamps, AllBodiesAgreeWithTheGenericBody) {
    CompareClampBodies<float>(ReplaceSmallF, &kernels::avx512_emulated::ReplaceSmallF, ReplaceSmallInPlaceF,
                              ZeroBelowF, &kernels::avx512_emulated::ZeroBelowF, ClampArrayF, ClampSymmetricF,
                              ClampSymmetricArrayF);
    CompareClampBodies<double>(ReplaceSmallD, &kernels::avx512_emulated::ReplaceSmallD, ReplaceSmallInPlaceD,
                               ZeroBelowD, &kernels::avx512_emulated::ZeroBelowD, ClampArrayD,
                               ClampSymmetricD, ClampSymmetricArrayD);
    CompareSoftClip<float>(SoftClipNegativeF, &kernels::avx512_emulated::SoftClipNegativeF);
    CompareSoftClip<double>(SoftClipNegativeD, &kernels::avx512_emulated::SoftClipNegativeD);
}

} // namespace
