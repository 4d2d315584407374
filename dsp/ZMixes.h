#pragma once
// Weighted sums of two to four arrays, element by element: mixes by gain
// arrays or ramped gains, a cross mix and sum/difference pairs with two
// outputs, crossfades by a weight array, and a four-point cubic at one
// fraction. Every element's inputs are read before its outputs are written,
// so a destination may be any source.
//
//   MixTwoByArrays     (dst, src1, src2, count, gains1, gains2)  dst = src1 gains1 + src2 gains2
//   MixInPlaceByArrays (values, src, count, keep, gains)         values = values keep + src gains
//   MixTwoRamp         (dst, src1, src2, count, gain1, step1, gain2, step2)
//                      dst = src1 gain1 + src2 gain2, then gain1 += step1, gain2 += step2
//   AddMixTwoRamp      (the same)  dst += src1 gain1 + src2 gain2
//   CrossMix           (out1, out2, in1, in2, count, a, b)
//                      out1 = in1 a + in2 b, out2 = in1 b + in2 a
//   SumDifferenceHalf  (out1, out2, in1, in2, count)  out1 = (in1 + in2) 0.5, out2 = (in1 - in2) 0.5
//   SumDifference      (out1, out2, in1, in2, count)  out1 = in1 + in2, out2 = in1 - in2
//   Crossfade          (dst, a, b, count, weights)  dst = a + (b - a) t
//   CrossfadeOvershoot (dst, a, b, count, weights)  u = 1 - t: u >= 0 ? u a + t b : t b
//   CrossfadeOvershootIfNegative  as above, but for u < 0: a < 0 ? t b : b
//   Cubic4Point        (dst, p0, p1, p2, p3, count, t)  dst = p0 w0 + p1 w1 + p2 w2 + p3 w3
//   AddCubic4Point     (the same)  dst += ...
//   AddCubic4PointGains(dst, p0, p1, p2, p3, count, t, g0, g1, g2, g3)
//                      dst += p0 (w0 g0) + p1 (w1 g1) + p2 (w2 g2) + p3 (w3 g3)
//
// The ramped gains (double in both forms) are accumulated by addition; the F
// forms round them to single precision per element and compute in single
// precision. CrossMixF rounds a and b to single precision once. The
// crossfades test u = 1 - t in the element type, so t = 1 blends. The cubic
// weights, once per call: t2 = t t, t3 = t2 t, w0 = (t2 + t2) - (t3 + t),
// w1 = (1 - (t2 + t2)) + t3, w2 = (t + t2) - t3, w3 = t3 - t2 (the Hermite
// curve from p1 to p2; t = 0 gives p1, t = 1 gives p2).
//
// The generic bodies add products pairwise; the AVX2 body (which serves
// AVX-512 processors too, except for AddMixTwoRampF and the
// CrossfadeOvershootIfNegative kernels, whose AVX-512 bodies give the same
// results) fuses each product with the sum that follows it, adding the cubic
// terms from p0 to p3 after the old destination. Results may differ between
// the bodies in the last bits.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T>
using ZMixByArraysKernel = void(T* dst, const T* src1, const T* src2, int32_t count, const T* gains1,
                                const T* gains2);
template <class T>
using ZMixInPlaceByArraysKernel = void(T* values, const T* src, int32_t count, const T* keep, const T* gains);
template <class T>
using ZMixRampKernel = void(T* dst, const T* src1, const T* src2, int32_t count, double gain1, double step1,
                            double gain2, double step2);
template <class T>
using ZCrossMixKernel = void(T* out1, T* out2, const T* in1, const T* in2, int32_t count, double a, double b);
template <class T>
using ZSumDifferenceKernel = void(T* out1, T* out2, const T* in1, const T* in2, int32_t count);
template <class T>
using ZCrossfadeKernel = void(T* dst, const T* a, const T* b, int32_t count, const T* weights);
template <class T>
using ZCubic4PointKernel = void(T* dst, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count,
                                T t);
template <class T>
using ZCubic4PointGainsKernel = void(T* dst, const T* p0, const T* p1, const T* p2, const T* p3,
                                     int32_t count, T t, T g0, T g1, T g2, T g3);

#define TZ_MIXES_KERNELS(X)                                                                                  \
    X(ZMixByArraysKernel, MixTwoByArrays)                                                                    \
    X(ZMixInPlaceByArraysKernel, MixInPlaceByArrays)                                                         \
    X(ZMixRampKernel, MixTwoRamp)                                                                            \
    X(ZMixRampKernel, AddMixTwoRamp)                                                                         \
    X(ZCrossMixKernel, CrossMix)                                                                             \
    X(ZSumDifferenceKernel, SumDifferenceHalf)                                                               \
    X(ZSumDifferenceKernel, SumDifference)                                                                   \
    X(ZCrossfadeKernel, Crossfade)                                                                           \
    X(ZCrossfadeKernel, CrossfadeOvershoot)                                                                  \
    X(ZCrossfadeKernel, CrossfadeOvershootIfNegative)                                                        \
    X(ZCubic4PointKernel, Cubic4Point)                                                                       \
    X(ZCubic4PointKernel, AddCubic4Point)                                                                    \
    X(ZCubic4PointGainsKernel, AddCubic4PointGains)

#define TZ_MIXES_EXTERN(Type, Name)                                                                          \
    extern ZKernel<Type<float>> Name##F;                                                                     \
    extern ZKernel<Type<double>> Name##D;
TZ_MIXES_KERNELS(TZ_MIXES_EXTERN)
#undef TZ_MIXES_EXTERN

#define TZ_MIXES_BODY(Type, Name)                                                                            \
    Type<float> Name##F;                                                                                     \
    Type<double> Name##D;
namespace kernels::generic {
TZ_MIXES_KERNELS(TZ_MIXES_BODY)
}
namespace kernels::avx2 {
TZ_MIXES_KERNELS(TZ_MIXES_BODY)
}
#undef TZ_MIXES_BODY

namespace kernels::avx512 {
ZMixRampKernel<float> AddMixTwoRampF;
ZCrossfadeKernel<float> CrossfadeOvershootIfNegativeF;
ZCrossfadeKernel<double> CrossfadeOvershootIfNegativeD;
} // namespace kernels::avx512
