/*
 * Checks element-wise mixing kernels: four-point cubic interpolation, crossfades, mixes with
 * ramped gains, and cross mixes of two channels. The first tests use inputs whose results can be
 * worked out by hand and compare exactly. The last one feeds random data through kt::CompareBodies
 * and allows only the difference between fused and separately rounded terms. Where a kernel has a
 * counterpart in the emulated namespace, its address is passed along so that it runs beside the
 * other bodies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/ZMixes.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// These names must match the kernels they are paired with below. They live in their own namespace,
// so both versions can be linked into one program.
ZMixRampKernel<float> AddMixTwoRampF;
ZCrossfadeKernel<float> CrossfadeOvershootIfNegativeF;
ZCrossfadeKernel<double> CrossfadeOvershootIfNegativeD;
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

TEST(Mixes, CubicWeightsAtTheirExamples) {
    for (auto& b : kt::AllBodies(Cubic4PointF)) {
        // At 0.5 the sum is 0 * -0.125 + 1 * 0.625 + 2 * 0.625 + 3 * -0.125 = 1.5. Every term is
        // exact in binary, so fusing changes nothing. Nine elements are one more than eight
        // floats, which leaves a tail after a 256-bit block.
        const float p0[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, p1[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1},
                    p2[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2}, p3[9] = {3, 3, 3, 3, 3, 3, 3, 3, 3};
        float dst[9];
        b.body(dst, p0, p1, p2, p3, 9, 0.5f);
        for (float v : dst)
            EXPECT_EQ(v, 1.5f) << b.label;
        // The weights alone: -0.125, 0.625, 0.625, -0.125.
        const float one[1] = {1}, zero[1] = {0};
        const float expected[4] = {-0.125f, 0.625f, 0.625f, -0.125f};
        // Puts a 1 in one source and 0 in the other three, so the output is the weight of source k
        // by itself. Two sources exchanged by mistake would show here, though not in the sum above
        // if their weights were equal.
        for (int k = 0; k < 4; ++k) {
            const float* p[4] = {zero, zero, zero, zero};
            p[k] = one;
            b.body(dst, p[0], p[1], p[2], p[3], 1, 0.5f);
            EXPECT_EQ(dst[0], expected[k]) << b.label << " w" << k;
        }
    }
    for (auto& b : kt::AllBodies(Cubic4PointD)) {
        // At position 0 the weights are 0, 1, 0, 0 and at position 1 they are 0, 0, 1, 0, so the
        // output must be p1 or p2 to the last bit. The 1e300 in p0 would swamp its neighbours if
        // its weight were even slightly off zero.
        const double p0[5] = {7, -1, 3, 1e300, 0.1}, p1[5] = {0.3, 2, -5, 4, 1.0 / 3},
                     p2[5] = {9, 8, 7, 6, 5}, p3[5] = {-2, 1e-300, 6, 5, 4};
        double dst[5];
        b.body(dst, p0, p1, p2, p3, 5, 0.0);
        EXPECT_EQ(std::vector<double>(dst, dst + 5), std::vector<double>(p1, p1 + 5)) << b.label;
        b.body(dst, p0, p1, p2, p3, 4, 1.0);
        EXPECT_EQ(std::vector<double>(dst, dst + 4), std::vector<double>(p2, p2 + 4)) << b.label;
    }
    for (auto& b : kt::AllBodies(AddCubic4PointGainsD)) {
        const double p[1] = {1};
        double dst[1] = {10};
        // The weight -0.125 times the gain 8 is -1, added to the 10 already in dst; the other
        // three gains are 0.
        b.body(dst, p, p, p, p, 1, 0.5, 8, 0, 0, 0); // w0 g0 = -1
        EXPECT_EQ(dst[0], 9) << b.label;
    }
}

TEST(Mixes, CrossfadesAtTheirExamples) {
    // One input triple and the result expected from each of the three crossfades. For t from 0 to
    // 1 all three agree on a + (b - a) * t. Beyond 1 they part: for a = 4, b = 2, t = 1.5 the
    // plain one gives 4 - 2 * 1.5 = 1, the overshooting one t * b = 3, and the third stops at b =
    // 2. With a = -4 the third gives t * b = 3 as well.
    struct Case {
        double a, b, t, plain, overshoot, ifNegative;
    };
    const Case cases[] = {
        {4, 2, 1.5, 1, 3, 2}, {-4, 2, 1.5, 5, 3, 3}, {1, 3, 2, 5, 6, 3},
        {1, 3, 1, 3, 3, 3},   {1, 3, 0, 1, 1, 1},    {2, 6, 0.5, 4, 4, 4},
    };
    for (const Case& c : cases) {
        // Seventeen copies: the vector blocks and the tail of every body.
        const std::vector<float> a(17, (float)c.a), b(17, (float)c.b), t(17, (float)c.t);
        std::vector<float> dst(17);
        for (auto& k : kt::AllBodies(CrossfadeF)) {
            k.body(dst.data(), a.data(), b.data(), 17, t.data());
            EXPECT_EQ(dst, std::vector<float>(17, (float)c.plain)) << k.label << " t " << c.t;
        }
        for (auto& k : kt::AllBodies(CrossfadeOvershootF)) {
            k.body(dst.data(), a.data(), b.data(), 17, t.data());
            EXPECT_EQ(dst, std::vector<float>(17, (float)c.overshoot)) << k.label << " t " << c.t;
        }
        for (auto& k :
             kt::AllBodies(CrossfadeOvershootIfNegativeF, &emulated::CrossfadeOvershootIfNegativeF)) {
            k.body(dst.data(), a.data(), b.data(), 17, t.data());
            EXPECT_EQ(dst, std::vector<float>(17, (float)c.ifNegative)) << k.label << " t " << c.t;
        }
        // Nine doubles are one more than a 512-bit register holds, so the tail is reached in
        // double precision too.
        const std::vector<double> ad(9, c.a), bd(9, c.b), td(9, c.t);
        std::vector<double> dstd(9);
        for (auto& k :
             kt::AllBodies(CrossfadeOvershootIfNegativeD, &emulated::CrossfadeOvershootIfNegativeD)) {
            k.body(dstd.data(), ad.data(), bd.data(), 9, td.data());
            EXPECT_EQ(dstd, std::vector<double>(9, c.ifNegative)) << k.label << " t " << c.t;
        }
    }
}

// The F ramp keeps its gains in double: element 10 of a ramp from 0 by 0.1
// uses the double sum of ten additions, rounded to single precision.
TEST(Mixes, RampedGainsAccumulateInDouble) {
    const std::vector<float> ones(11, 1.0f), zeros(11, 0.0f);
    // Built by repeated addition, as the kernel does it. Ten steps of 0.1 in double give
    // 0.9999999999999999, which rounds to 1.0f, while ten steps in float would end at 1.0000001f.
    double gain = 0;
    for (int i = 0; i < 10; ++i)
        gain += 0.1;
    for (auto& b : kt::AllBodies(MixTwoRampF)) {
        std::vector<float> dst(11);
        b.body(dst.data(), ones.data(), zeros.data(), 11, 0.0, 0.1, 0.0, 0.0);
        EXPECT_EQ(dst[10], (float)gain) << b.label;
        EXPECT_EQ(dst[0], 0.0f) << b.label;
    }
    double second = 1.0;
    for (int i = 0; i < 10; ++i)
        second += 0.1;
    for (auto& b : kt::AllBodies(AddMixTwoRampF, &emulated::AddMixTwoRampF)) {
        std::vector<float> dst(11, 2.0f);
        // The first source is silent, so only the second ramp counts: 2 + 1 * 1.0 = 3 at element
        // 0. Multiplying by a source of 1 is exact, so fused and unfused bodies must agree.
        b.body(dst.data(), zeros.data(), ones.data(), 11, 0.0, 0.0, 1.0, 0.1);
        EXPECT_EQ(dst[0], 3.0f) << b.label;
        EXPECT_EQ(dst[10], 2.0f + (float)second) << b.label;
    }
}

TEST(Mixes, PairsCrossMixAndInPlace) {
    for (auto& b : kt::AllBodies(CrossMixD)) {
        std::vector<double> in1 = {1, 2, 3, 4, 5}, in2 = {-1, -2, -3, -4, -5}, out1(5), out2(5);
        // With gains 1 and 0 each output is its own input; with 0 and 1 the outputs are exchanged.
        b.body(out1.data(), out2.data(), in1.data(), in2.data(), 5, 1, 0);
        EXPECT_EQ(out1, in1) << b.label;
        EXPECT_EQ(out2, in2) << b.label;
        // In place, swapped.
        b.body(in1.data(), in2.data(), in1.data(), in2.data(), 5, 0, 1);
        // Holds only if both inputs of an element are read before either output is written.
        // Storing in1 first and reading it again would leave in2 unchanged.
        EXPECT_EQ(in1, out2) << b.label;
        EXPECT_EQ(in2, out1) << b.label;
    }
    for (auto& b : kt::AllBodies(CrossMixF)) {
        // The gains are rounded to single precision once: 0.1 as a float.
        std::vector<float> in1(9, 1.0f), in2(9, 0.0f), out1(9), out2(9);
        b.body(out1.data(), out2.data(), in1.data(), in2.data(), 9, 0.1, 0.2);
        EXPECT_EQ(out1, std::vector<float>(9, 0.1f)) << b.label;
        EXPECT_EQ(out2, std::vector<float>(9, 0.2f)) << b.label;
    }
    // The two lists are walked with one index, so they must have the same length and order of
    // bodies.
    const auto half = kt::AllBodies(SumDifferenceHalfF);
    const auto full = kt::AllBodies(SumDifferenceF);
    for (size_t k = 0; k < half.size(); ++k) {
        std::vector<float> left = {0.5f, 3, -7, 1e-3f, 100, 2, 9, 4, 1},
                           right = {1, 1, 2, -3, 0.25f, 8, 8, 8, 8};
        // Copies are needed because both calls below overwrite left and right in place.
        const std::vector<float> l0 = left, r0 = right;
        half[k].body(left.data(), right.data(), left.data(), right.data(), 9);
        full[k].body(left.data(), right.data(), left.data(), right.data(), 9);
        for (size_t i = 0; i < 9; ++i) {
            // The second kernel undoes the first, for example 3 and 1 become 2 and 1 and then 3
            // and 1 again. The absolute part of the tolerance is for pairs such as 1e-3 and -3:
            // their sum is rounded on the scale of 3, so the small value comes back with an error
            // that is large relative to itself.
            EXPECT_NEAR(left[i], l0[i], 1e-5f * std::fabs(l0[i]) + 1e-7f) << half[k].label;
            EXPECT_NEAR(right[i], r0[i], 1e-5f * std::fabs(r0[i]) + 1e-7f) << half[k].label;
        }
    }
}

// Random data through some element-wise mixes: each wide body against the
// generic one within the rounding of fused against unfused terms.
TEST(Mixes, WideBodiesAgreeWithTheGenericOne) {
    using L = long double;
    // The arguments are the kernel, an emulated body or nullptr, the number of source arrays, a
    // lambda that makes the call and one that judges element i.
    kt::CompareBodies<float>(
        MixTwoByArraysF, nullptr, 4,
        [](auto* body, float* dst, float** s, int32_t n, const float*) {
            body(dst, s[0], s[1], n, s[2], s[3]);
        },
        [](float ref, float out, const kt::Inputs<float>& in, size_t i) {
            const auto& s = in.sources;
            // The separate terms are passed, not just their sum: when they nearly cancel, the
            // result is small but its rounding error is still on the scale of the terms.
            return kt::CloseAsFused(ref, out, {(L)s[0][i] * s[2][i], (L)s[1][i] * s[3][i]});
        });
    kt::CompareBodies<double>(
        MixInPlaceByArraysD, nullptr, 3,
        [](auto* body, double* dst, double** s, int32_t n, const double*) { body(dst, s[0], n, s[1], s[2]); },
        [](double ref, double out, const kt::Inputs<double>& in, size_t i) {
            const auto& s = in.sources;
            // The kernel overwrites dst, so the first term needs the value dst held before the
            // call, kept in in.dst.
            return kt::CloseAsFused(ref, out, {(L)in.dst[i] * s[1][i], (L)s[0][i] * s[2][i]});
        });
    kt::CompareBodies<float>(
        CrossfadeF, nullptr, 3,
        [](auto* body, float* dst, float** s, int32_t n, const float*) { body(dst, s[0], s[1], n, s[2]); },
        [](float ref, float out, const kt::Inputs<float>& in, size_t i) {
            const auto& s = in.sources;
            // The terms follow a + (b - a) * t, whereas the overshooting kernels below use (1 - t)
            // * a and t * b.
            return kt::CloseAsFused(ref, out, {(L)s[0][i], ((L)s[1][i] - s[0][i]) * s[2][i]});
        });
    kt::CompareBodies<double>(
        CrossfadeOvershootD, nullptr, 3,
        [](auto* body, double* dst, double** s, int32_t n, const double*) { body(dst, s[0], s[1], n, s[2]); },
        [](double ref, double out, const kt::Inputs<double>& in, size_t i) {
            const auto& s = in.sources;
            return kt::CloseAsFused(ref, out, {(1 - (L)s[2][i]) * s[0][i], (L)s[2][i] * s[1][i]});
        });
    for (auto* emulatedBody : {&emulated::CrossfadeOvershootIfNegativeF}) {
        kt::CompareBodies<float>(
            CrossfadeOvershootIfNegativeF, emulatedBody, 3,
            [](auto* body, float* dst, float** s, int32_t n, const float*) {
                body(dst, s[0], s[1], n, s[2]);
            },
            [](float ref, float out, const kt::Inputs<float>& in, size_t i) {
                const auto& s = in.sources;
                return kt::CloseAsFused(ref, out, {(1 - (L)s[2][i]) * s[0][i], (L)s[2][i] * s[1][i]});
            });
    }
    kt::CompareBodies<float>(
        AddCubic4PointGainsF, nullptr, 4,
        [](auto* body, float* dst, float** s, int32_t n, const float* k) {
            body(dst, s[0], s[1], s[2], s[3], n, 0.3f, k[0], k[1], k[2], k[3]);
        },
        [](float ref, float out, const kt::Inputs<float>& in, size_t i) {
            const auto& s = in.sources;
            // The four weights add up to 1 for any t. At 0.3 they are about -0.147, 0.847, 0.363
            // and -0.063. The value already in dst is a fifth term, since the kernel adds to it.
            const L t = 0.3f, w[4] = {-t + 2 * t * t - t * t * t, 1 - 2 * t * t + t * t * t,
                                      t + t * t - t * t * t, t * t * t - t * t};
            return kt::CloseAsFused(ref, out,
                                    {(L)in.dst[i], (L)s[0][i] * w[0] * in.scalars[0],
                                     (L)s[1][i] * w[1] * in.scalars[1], (L)s[2][i] * w[2] * in.scalars[2],
                                     (L)s[3][i] * w[3] * in.scalars[3]});
        });
}

} // namespace
