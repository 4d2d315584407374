/*
 * Tests elementwise kernels that combine float or double arrays with scalars, first on small
 * examples and then with the generic body as the reference for the wide ones. Kernels that add to
 * a product are compared with a tolerance, because a wide body may fuse the two steps and round
 * once; the others must agree exactly, apart from NaN and signed zeros in the clamp. The remaining
 * tests keep the arithmetic and change the memory: outputs that overwrite an input, arrays beyond
 * 8 MB beside guard pages, and destinations off their element boundary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/ZScaling.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

using L = long double;

TEST(Scaling, ExamplesGiveTheirValues) {
    float f[3];
    const float src[3] = {0.25f, 1, 3};
    SubtractFromScalarF(f, src, 3, 1.0f);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{0.75f, 0, -2}));

    double values[2] = {1, 1};
    const double addend[2] = {2, 4};
    // Adds the scaled addend to what values already holds: 1 + 2 * 0.5 = 2 and 1 + 4 * 0.5 = 3.
    AddScaledD(values, addend, 2, 0.5);
    EXPECT_EQ(std::vector<double>(values, values + 2), (std::vector<double>{2, 3}));

    const float around[3] = {-1, 1, 3};
    // The addition comes before the scaling: (3 + 1) * 0.5 = 2, which the clamped call below cuts
    // to 1.5.
    AddThenScaleF(f, around, 3, 1.0f, 0.5f);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{0, 1, 2}));
    AddThenScaleClampF(f, around, 3, 1.0f, 0.5f, 0.25f, 1.5f);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{0.25f, 1, 1.5f}));

    float positions[3] = {0, 0.5f, 1};
    // Source and destination are the same array: 0.5 * 20 - 10 = 0.
    MulAddScalarF(positions, positions, 3, 20.0f, -10.0f);
    EXPECT_EQ(std::vector<float>(positions, positions + 3), (std::vector<float>{-10, 0, 10}));

    float first[2] = {4, 8};
    const float second[2] = {8, 0};
    MixTwoF(f, first, second, 2, 0.75f, 0.25f);
    EXPECT_EQ(std::vector<float>(f, f + 2), (std::vector<float>{5, 6}));
    // Repeats the mix with the output over its first input. It has to come after the separate
    // call, since it destroys the values 4 and 8.
    MixTwoF(first, first, second, 2, 0.75f, 0.25f);
    EXPECT_EQ(std::vector<float>(first, first + 2), (std::vector<float>{5, 6}));

    double mixed[2] = {2, 4};
    const double ones[2] = {1, 1};
    // The first scalar weighs the destination's old value and the second the source: 2 * 0.5 + 1 *
    // 2 = 3.
    MixInPlaceD(mixed, ones, 2, 0.5, 2.0);
    EXPECT_EQ(std::vector<double>(mixed, mixed + 2), (std::vector<double>{3, 4}));

    float acc[1] = {10};
    const float three[1] = {3}, one[1] = {1};
    AddMixTwoF(acc, three, one, 1, 1.0f, -1.0f);
    EXPECT_EQ(acc[0], 12);
}

TEST(Scaling, ClampWithLowAboveHighGivesLow) {
    const double src[4] = {-100, 0, 0.5, 100};
    double dst[4];
    // Low is 2 and high is 1. The result is as if high were applied first and low last: 100 goes
    // to 1 and then to 2. The opposite order would give 1.
    AddThenScaleClampD(dst, src, 4, 0.0, 1.0, 2.0, 1.0);
    for (double v : dst)
        EXPECT_EQ(v, 2.0);
}

TEST(Scaling, WideBodiesFuseOnlyWhereAllowed) {
    // 1 + 2^-12 squared needs 25 bits: fused and unfused results differ.
    const float x = 1.0f + 0x1p-12f;
    const float src[1] = {x};
    float dst[1] = {-1.0f};
    // The exact square is 1 + 2^-11 + 2^-24. Rounded to float it loses the last term, so adding -1
    // leaves 2^-11; a fused step keeps the term. The generic body must therefore not be contracted
    // into a fused multiply-add.
    kernels::generic::AddScaledF(dst, src, 1, x);
    EXPECT_EQ(dst[0], 0x1p-11f);
    for (const auto& wide : kt::WideBodies(AddScaledF)) {
        // The kernel accumulates into dst, so each body needs the starting value again.
        dst[0] = -1.0f;
        wide.body(dst, src, 1, x);
        EXPECT_EQ(dst[0], 0x1p-11f + 0x1p-24f) << wide.label;
    }
}

// Every body of every kernel against the generic one, for one element type.
template <class T>
void CompareScalingBodies(const ZKernel<void(T*, const T*, int32_t, T)>& subtractFromScalar,
                          const ZKernel<void(T*, const T*, int32_t, T)>& addScaled,
                          const ZKernel<void(T*, const T*, int32_t, T, T)>& addThenScale,
                          const ZKernel<void(T*, const T*, int32_t, T, T, T, T)>& addThenScaleClamp,
                          const ZKernel<void(T*, const T*, int32_t, T, T)>& mulAddScalar,
                          const ZKernel<void(T*, const T*, const T*, int32_t, T, T)>& mixTwo,
                          const ZKernel<void(T*, const T*, int32_t, T, T)>& mixInPlace,
                          const ZKernel<void(T*, const T*, const T*, int32_t, T, T)>& addMixTwo) {
    // These adapters give kernels of different signatures one calling form: destination, list of
    // sources, count and list of scalars.
    auto oneSource = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
        body(dst, src[0], n, s[0]);
    };
    auto oneSourceTwoScalars = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
        body(dst, src[0], n, s[0], s[1]);
    };
    auto twoSources = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
        body(dst, src[0], src[1], n, s[0], s[1]);
    };
    // The accessors widen to long double before any multiplication, so the terms given to
    // CloseAsFused are not first rounded to T.
    auto a = [](const kt::Inputs<T>& in, size_t i) { return (L)in.sources[0][i]; };
    auto b = [](const kt::Inputs<T>& in, size_t i) { return (L)in.sources[1][i]; };
    auto d = [](const kt::Inputs<T>& in, size_t i) { return (L)in.dst[i]; };
    auto s = [](const kt::Inputs<T>& in, int k) { return (L)in.scalars[k]; };

    // No product is followed by an addition in these two kernels, so there is nothing to fuse and
    // the results must be exact.
    kt::CompareBodies<T>(subtractFromScalar, nullptr, 1, oneSource, kt::Exact());
    kt::CompareBodies<T>(addThenScale, nullptr, 1, oneSourceTwoScalars, kt::Exact());
    // The list holds the terms that the kernel sums: the scaled source and the destination's value
    // from before the call. It has to follow the kernel's formula, as do the lists below.
    kt::CompareBodies<T>(addScaled, nullptr, 1, oneSource,
                         [&](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             return kt::CloseAsFused(ref, out, {a(in, i) * s(in, 0), d(in, i)});
                         });
    kt::CompareBodies<T>(mulAddScalar, nullptr, 1, oneSourceTwoScalars,
                         [&](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             return kt::CloseAsFused(ref, out, {a(in, i) * s(in, 0), s(in, 1)});
                         });
    kt::CompareBodies<T>(mixInPlace, nullptr, 1, oneSourceTwoScalars,
                         [&](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             return kt::CloseAsFused(ref, out, {d(in, i) * s(in, 0), a(in, i) * s(in, 1)});
                         });
    kt::CompareBodies<T>(mixTwo, nullptr, 2, twoSources,
                         [&](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             return kt::CloseAsFused(ref, out, {a(in, i) * s(in, 0), b(in, i) * s(in, 1)});
                         });
    kt::CompareBodies<T>(
        addMixTwo, nullptr, 2, twoSources, [&](T ref, T out, const kt::Inputs<T>& in, size_t i) {
            return kt::CloseAsFused(ref, out, {a(in, i) * s(in, 0), b(in, i) * s(in, 1), d(in, i)});
        });

    // The clamp: identical except that a NaN passes the wide bodies (the
    // generic one gives the clamp of high) and zeros may differ in sign.
    auto clamp = [](auto* body, T* dst, T* const* src, int32_t n, const T* s) {
        // The two limits may arrive in either order; sorting them here keeps low at or below high.
        // The check below must sort them the same way.
        body(dst, src[0], n, s[0], s[1], std::fmin(s[2], s[3]), std::fmax(s[2], s[3]));
    };
    kt::CompareBodies<T>(addThenScaleClamp, nullptr, 1, clamp,
                         [](T ref, T out, const kt::Inputs<T>& in, size_t i) {
                             const T low = std::fmin(in.scalars[2], in.scalars[3]),
                                     high = std::fmax(in.scalars[2], in.scalars[3]);
                             // Recomputes the value before clamping, because a NaN there decides
                             // which result is expected from each body.
                             const T v = (in.sources[0][i] + in.scalars[0]) * in.scalars[1];
                             if (std::isnan(v))
                                 return std::isnan(out) && kt::Identical(ref, high > low ? high : low);
                             // Negative zero equals zero under ==, so this accepts either sign
                             // before the stricter comparison.
                             if (ref == 0 && out == 0) return true;
                             return kt::Identical(ref, out);
                         });
}

// The argument order matters: addThenScale, mulAddScalar and mixInPlace have the same type, so a
// swap would compile and check a kernel against another one's formula.
TEST(Scaling, AllBodiesAgreeWithTheGenericBody) {
    CompareScalingBodies<float>(SubtractFromScalarF, AddScaledF, AddThenScaleF, AddThenScaleClampF,
                                MulAddScalarF, MixTwoF, MixInPlaceF, AddMixTwoF);
    CompareScalingBodies<double>(SubtractFromScalarD, AddScaledD, AddThenScaleD, AddThenScaleClampD,
                                 MulAddScalarD, MixTwoD, MixInPlaceD, AddMixTwoD);
}

TEST(Scaling, InPlaceCallsMatchSeparateOutputs) {
    // dst may be any of the inputs; the wide bodies read a whole block before writing it.
    std::mt19937 rng(3);
    std::vector<double> first(1000), second(1000);
    for (auto& v : first)
        v = kt::AwkwardValue<double>(rng, 0);
    for (auto& v : second)
        v = kt::AwkwardValue<double>(rng, 0);
    // Each in-place call overwrites its own copy, so first and second stay intact as inputs for
    // the other calls. The results are compared with ==, which a NaN would fail even when the
    // bodies agree.
    std::vector<double> separate(1000), inFirst = first, inSecond = second;
    MixTwoD(separate.data(), first.data(), second.data(), 1000, 0.3, 0.7);
    MixTwoD(inFirst.data(), inFirst.data(), second.data(), 1000, 0.3, 0.7);
    MixTwoD(inSecond.data(), first.data(), inSecond.data(), 1000, 0.3, 0.7);
    EXPECT_EQ(inFirst, separate);
    EXPECT_EQ(inSecond, separate);
}

// The first index where two arrays differ, or -1.
template <class T> int64_t FirstDifference(const T* a, const std::vector<T>& b) {
    // The length comes from b, so a must have at least that many readable elements.
    for (size_t i = 0; i < b.size(); ++i) {
        if (!kt::Identical(a[i], b[i])) return (int64_t)i;
    }
    return -1;
}

TEST(Scaling, ArraysLargerThanTheCachesMatchTheGenericBodyAtEveryOffset) {
    // Outputs of 8 MB and more take another path in the wide bodies (stores
    // that bypass the caches, from a 32-byte boundary on); every offset of
    // the destination, separate and in place, against a guard page.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 13;
    // The count is 2097165, so the floats take 8388660 bytes, 52 more than 8 MB. The odd 13 also
    // leaves a remainder after whole blocks.
    kt::GuardedRegion dstRegion(sizeof(double) * (n + 8)), srcRegion(sizeof(double) * (n + 8));
    std::mt19937 rng(11);
    std::vector<float> srcF(n);
    std::vector<double> srcD(n / 2);
    for (auto& v : srcF)
        v = kt::AwkwardValue<float>(rng);
    for (auto& v : srcD)
        v = kt::AwkwardValue<double>(rng);
    // Half the count gives 1048582 doubles, or 8388656 bytes, which is still above the 8 MB limit.
    const int32_t nD = n / 2;
    std::vector<float> refF(n);
    std::vector<double> refD(nD);
    kernels::generic::SubtractFromScalarF(refF.data(), srcF.data(), n, 0.375f);
    kernels::generic::AddThenScaleD(refD.data(), srcD.data(), nD, -1.5, 0.3);
    for (int32_t offset = 0; offset < 8; ++offset) {
        for (bool inPlace : {false, true}) {
            for (const auto& wide : kt::WideBodies(SubtractFromScalarF)) {
                float* dst = dstRegion.Place<float>(n + offset, true) + offset;
                // A separate source alternates between the two ends of its region, so reads before
                // the start and past the end both get their turn at a guard page.
                float* src = inPlace ? dst : srcRegion.Place<float>(n, offset % 2 == 0);
                // The source is refilled for each body because an in-place call has replaced it
                // with results.
                std::copy(srcF.begin(), srcF.end(), src);
                wide.body(dst, src, n, 0.375f);
                EXPECT_EQ(FirstDifference(dst, refF), -1)
                    << wide.label << " offset " << offset << " in place " << inPlace;
            }
            for (const auto& wide : kt::WideBodies(AddThenScaleD)) {
                // The break leaves just this loop over the double bodies; the float bodies go on
                // to offset 7.
                if (offset >= 4) break; // four doubles to a 32-byte boundary
                double* dst = dstRegion.Place<double>(nD + offset, true) + offset;
                double* src = inPlace ? dst : srcRegion.Place<double>(nD, offset % 2 == 0);
                std::copy(srcD.begin(), srcD.end(), src);
                wide.body(dst, src, nD, -1.5, 0.3);
                EXPECT_EQ(FirstDifference(dst, refD), -1)
                    << wide.label << " offset " << offset << " in place " << inPlace;
            }
        }
    }
}

TEST(Scaling, ArraysLargerThanTheCachesAtByteOffsetsMatchTheGenericBody) {
    // Destinations off their element boundary (byte offsets 1 to 3), separate
    // and in place: never on a 32-byte boundary, so never streamed.
    const int32_t n = (8 << 20) / (int32_t)sizeof(float) + 13;
    const int32_t nD = n / 2;
    // Room for n + 8 floats also holds the doubles, since nD of them take 4 bytes less than n
    // floats.
    kt::GuardedRegion dstRegion(sizeof(float) * (n + 8)), srcRegion(sizeof(float) * (n + 8));
    std::mt19937 rng(12);
    std::vector<float> srcF(n), refF(n);
    std::vector<double> srcD(nD), refD(nD);
    for (auto& v : srcF)
        v = kt::AwkwardValue<float>(rng);
    for (auto& v : srcD)
        v = kt::AwkwardValue<double>(rng);
    kernels::generic::SubtractFromScalarF(refF.data(), srcF.data(), n, 0.375f);
    kernels::generic::AddThenScaleD(refD.data(), srcD.data(), nD, -1.5, 0.3);
    // Stepping by whole elements never mends the alignment: from byte offset 1, float addresses
    // keep a remainder of 1 when divided by 4.
    for (int32_t offset = 1; offset <= 3; ++offset) {
        for (bool inPlace : {false, true}) {
            for (const auto& wide : kt::WideBodies(SubtractFromScalarF)) {
                auto* dst = (float*)kt::PlaceAtByteOffset<float>(dstRegion, n, offset);
                float* src = inPlace ? dst : srcRegion.Place<float>(n, true);
                // In place, src is misaligned too, and assigning through such a float pointer is
                // undefined. Copying bytes has no alignment requirement.
                std::memcpy((void*)src, srcF.data(), sizeof(float) * (size_t)n);
                wide.body(dst, src, n, 0.375f);
                // FirstDifference above reads through a plain element pointer and so needs aligned
                // data, which dst is not.
                EXPECT_EQ(kt::FirstDifferenceAt(dst, refF), -1)
                    << wide.label << " byte offset " << offset << " in place " << inPlace;
            }
            for (const auto& wide : kt::WideBodies(AddThenScaleD)) {
                auto* dst = (double*)kt::PlaceAtByteOffset<double>(dstRegion, nD, offset);
                double* src = inPlace ? dst : srcRegion.Place<double>(nD, true);
                std::memcpy((void*)src, srcD.data(), sizeof(double) * (size_t)nD);
                wide.body(dst, src, nD, -1.5, 0.3);
                EXPECT_EQ(kt::FirstDifferenceAt(dst, refD), -1)
                    << wide.label << " byte offset " << offset << " in place " << inPlace;
            }
        }
    }
}

} // namespace
