/*
 * Computes weighted sums, crossfades and cubic interpolation one element at a time in plain scalar
 * code, and ties each public kernel to its per-processor bodies. The templates hold the
 * arithmetic, with MixArith fixing the order of most sums, and the included bodies sit in the same
 * namespace so they can use them. No loop carries state from one element to the next. The
 * registrations at the end stand outside the namespace and must agree with the bodies the header
 * declares.
 */
#include "dsp/ZMixes.h"

namespace kernels::generic {

namespace {

// Every product and sum rounded as written; products added pairwise.
struct MixArith {
    template <class T> static T Mix2(T x1, T g1, T x2, T g2) {
        const T first = x1 * g1;
        const T second = x2 * g2;
        return first + second;
    }
    // The old output joins last, after the pair is summed: AddMix2(1, 2, 3, 4, 5) is 1 + (6 + 20)
    // = 27.
    template <class T> static T AddMix2(T out, T x1, T g1, T x2, T g2) { return out + Mix2(x1, g1, x2, g2); }
};

#include "dsp/ZMixLoops.inc"

template <class T>
void MixTwoByArrays(T* dst, const T* src1, const T* src2, int32_t count, const T* gains1, const T* gains2) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = MixArith::Mix2(src1[i], gains1[i], src2[i], gains2[i]);
}

template <class T>
void MixInPlaceByArrays(T* values, const T* src, int32_t count, const T* keep, const T* gains) {
    for (int32_t i = 0; i < count; ++i)
        values[i] = MixArith::Mix2(values[i], keep[i], src[i], gains[i]);
}

template <class T>
void CrossMix(T* out1, T* out2, const T* in1, const T* in2, int32_t count, double a, double b) {
    const T ga = (T)a, gb = (T)b;
    for (int32_t i = 0; i < count; ++i) {
        // Both inputs are copied first because out1 may be in1. With inputs 1 and 2, a = 3 and b =
        // 4 the outputs are 11 and 10; rereading in1 after the first store would make the second
        // 50.
        const T x1 = in1[i], x2 = in2[i];
        out1[i] = MixArith::Mix2(x1, ga, x2, gb);
        out2[i] = MixArith::Mix2(x1, gb, x2, ga);
    }
}

template <class T, bool kHalf>
void SumDifference(T* out1, T* out2, const T* in1, const T* in2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x1 = in1[i], x2 = in2[i];
        // Inputs 3 and 1 give 2 and 1 when halved, 4 and 2 otherwise. The full form applied to the
        // halved pair restores 3 and 1, apart from rounding.
        if constexpr (kHalf) {
            out1[i] = (x1 + x2) * T(0.5);
            out2[i] = (x1 - x2) * T(0.5);
        } else {
            out1[i] = x1 + x2;
            out2[i] = x1 - x2;
        }
    }
}

template <class T> void Crossfade(T* dst, const T* a, const T* b, int32_t count, const T* weights) {
    for (int32_t i = 0; i < count; ++i) {
        // A weight of 0 gives a, but a weight of 1 need not give b exactly: in float, a = 1e8 and
        // b = 1 give a difference rounded to -1e8, so the result is 0.
        const T step = (b[i] - a[i]) * weights[i];
        dst[i] = a[i] + step;
    }
}

// Beyond t = 1 (u < 0): t b, or with kIfNegative t b only where a < 0, else b.
template <class T, bool kIfNegative>
void CrossfadeOvershoot(T* dst, const T* a, const T* b, int32_t count, const T* weights) {
    for (int32_t i = 0; i < count; ++i) {
        const T t = weights[i], x = a[i], y = b[i];
        const T u = T(1) - t;
        // With a = 2, b = 4 and t = 1.5, u is -0.5: the plain form gives 6, the kIfNegative form
        // 4. A NaN weight fails this test and takes one of the later branches.
        if (u >= 0) {
            dst[i] = MixArith::Mix2(u, x, t, y);
        } else if (kIfNegative && !(x < 0)) {
            dst[i] = y;
        } else {
            dst[i] = t * y;
        }
    }
}

template <class T, bool kAdd>
void Cubic(T* dst, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count, CubicWeights<T> w) {
    for (int32_t i = 0; i < count; ++i) {
        // At t = 0.5 the weights are -0.125, 0.625, 0.625 and -0.125, so points 0, 1, 2, 3 give
        // 0.625 + 0.875 = 1.5.
        const T sum = MixArith::Mix2(p0[i], w.w0, p1[i], w.w1) + MixArith::Mix2(p2[i], w.w2, p3[i], w.w3);
        dst[i] = kAdd ? dst[i] + sum : sum;
    }
}

} // namespace

#include "dsp/ZMixBodies.inc"

} // namespace kernels::generic

#define TZ_MIXES_DEFINE(Type, Name)                                                                          \
    TZ_KERNEL_GENERIC_AVX2(Name##F);                                                                         \
    TZ_KERNEL_GENERIC_AVX2(Name##D);
TZ_MIXES_DEFINE(, MixTwoByArrays)
TZ_MIXES_DEFINE(, MixInPlaceByArrays)
TZ_MIXES_DEFINE(, MixTwoRamp)
TZ_KERNEL_GENERIC_AVX2_AVX512(AddMixTwoRampF);
// Registered apart from its float form, which alone has an AVX-512 body; TZ_MIXES_DEFINE would
// treat both types alike.
TZ_KERNEL_GENERIC_AVX2(AddMixTwoRampD);
TZ_MIXES_DEFINE(, CrossMix)
TZ_MIXES_DEFINE(, SumDifferenceHalf)
TZ_MIXES_DEFINE(, SumDifference)
TZ_MIXES_DEFINE(, Crossfade)
TZ_MIXES_DEFINE(, CrossfadeOvershoot)
TZ_KERNEL_GENERIC_AVX2_AVX512(CrossfadeOvershootIfNegativeF);
TZ_KERNEL_GENERIC_AVX2_AVX512(CrossfadeOvershootIfNegativeD);
TZ_MIXES_DEFINE(, Cubic4Point)
TZ_MIXES_DEFINE(, AddCubic4Point)
TZ_MIXES_DEFINE(, AddCubic4PointGains)
#undef TZ_MIXES_DEFINE
