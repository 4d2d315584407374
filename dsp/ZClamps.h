#pragma once
// Thresholds, clamps and negative soft clipping, element by element.
//
//   ReplaceSmall        (dst, src, count, threshold, replacement)
//                       replacement where |src| < threshold (NaN kept)
//   ReplaceSmallInPlace (values, count, threshold, replacement)
//                       replacement unless |v| >= threshold (NaN replaced);
//                       elements that pass are not written at all
//   ZeroBelow           (dst, src, count, threshold)  +0 where src < threshold
//   SoftClipNegative    (dst, src, count)   the curve below for x < 0, else x
//   ClampArray          (dst, src, count, low, high)  max(min(x, high), low)
//   ClampSymmetric      (dst, src, count, limit)      max(min(x, limit), -limit)
//   ClampSymmetricArray (dst, src, count, limits)     max(min(x, limits), -limits)
//
// Clamps apply the upper bound first, so low above high gives low. dst may be
// src or limits.
//
// Soft clipping: with s = x * x, for T < x < 0
//   -((((s * s) * K1 + s * K2) + K3) * x + ((s * K4 + K5) * s + K6) * s)
// and for x <= T the line -(K7 * x + K8) (it goes on falling: the output is
// not bounded). The generic body rounds every step as written; the wide
// bodies fuse, grouping the first polynomial as (s * K2 + K3) + (s * s) * K1,
// so their results may differ in the last bits.
//
// Bodies: the generic clamps keep x when x < bound (minimum) or x > bound
// (maximum), else take the bound; except ClampSymmetricArray, which takes
// the upper limit when limit < x, else x, then x when x > -limit, else
// -limit. So a NaN element gives high, +limit or -limits[i]. The wide bodies
// use the processor's minimum and maximum with the bound first, which pass a
// NaN element through and, between zeros of opposite sign, give the
// element's zero. Everything else is identical in every body.
// ReplaceSmall, ZeroBelow and SoftClipNegative have AVX-512 bodies that
// compute what the AVX2 bodies compute; the others run their AVX2 body there.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZReplaceSmallFKernel = void(float* dst, const float* src, int32_t count, float threshold,
                                  float replacement);
using ZReplaceSmallDKernel = void(double* dst, const double* src, int32_t count, double threshold,
                                  double replacement);
using ZReplaceSmallInPlaceFKernel = void(float* values, int32_t count, float threshold, float replacement);
using ZReplaceSmallInPlaceDKernel = void(double* values, int32_t count, double threshold, double replacement);
// Also ClampSymmetric, whose scalar is the limit.
using ZZeroBelowFKernel = void(float* dst, const float* src, int32_t count, float threshold);
using ZZeroBelowDKernel = void(double* dst, const double* src, int32_t count, double threshold);
using ZSoftClipFKernel = void(float* dst, const float* src, int32_t count);
using ZSoftClipDKernel = void(double* dst, const double* src, int32_t count);
using ZClampArrayFKernel = void(float* dst, const float* src, int32_t count, float low, float high);
using ZClampArrayDKernel = void(double* dst, const double* src, int32_t count, double low, double high);
using ZClampSymmetricArrayFKernel = void(float* dst, const float* src, int32_t count, const float* limits);
using ZClampSymmetricArrayDKernel = void(double* dst, const double* src, int32_t count, const double* limits);

extern ZKernel<ZReplaceSmallFKernel> ReplaceSmallF;
extern ZKernel<ZReplaceSmallDKernel> ReplaceSmallD;
extern ZKernel<ZReplaceSmallInPlaceFKernel> ReplaceSmallInPlaceF;
extern ZKernel<ZReplaceSmallInPlaceDKernel> ReplaceSmallInPlaceD;
extern ZKernel<ZZeroBelowFKernel> ZeroBelowF;
extern ZKernel<ZZeroBelowDKernel> ZeroBelowD;
extern ZKernel<ZSoftClipFKernel> SoftClipNegativeF;
extern ZKernel<ZSoftClipDKernel> SoftClipNegativeD;
extern ZKernel<ZClampArrayFKernel> ClampArrayF;
extern ZKernel<ZClampArrayDKernel> ClampArrayD;
extern ZKernel<ZZeroBelowFKernel> ClampSymmetricF;
extern ZKernel<ZZeroBelowDKernel> ClampSymmetricD;
extern ZKernel<ZClampSymmetricArrayFKernel> ClampSymmetricArrayF;
extern ZKernel<ZClampSymmetricArrayDKernel> ClampSymmetricArrayD;

#define TZ_CLAMPS_BODIES                                                                                     \
    ZReplaceSmallFKernel ReplaceSmallF;                                                                      \
    ZReplaceSmallDKernel ReplaceSmallD;                                                                      \
    ZReplaceSmallInPlaceFKernel ReplaceSmallInPlaceF;                                                        \
    ZReplaceSmallInPlaceDKernel ReplaceSmallInPlaceD;                                                        \
    ZZeroBelowFKernel ZeroBelowF, ClampSymmetricF;                                                           \
    ZZeroBelowDKernel ZeroBelowD, ClampSymmetricD;                                                           \
    ZSoftClipFKernel SoftClipNegativeF;                                                                      \
    ZSoftClipDKernel SoftClipNegativeD;                                                                      \
    ZClampArrayFKernel ClampArrayF;                                                                          \
    ZClampArrayDKernel ClampArrayD;                                                                          \
    ZClampSymmetricArrayFKernel ClampSymmetricArrayF;                                                        \
    ZClampSymmetricArrayDKernel ClampSymmetricArrayD;

namespace kernels::generic {
TZ_CLAMPS_BODIES
}
namespace kernels::avx2 {
TZ_CLAMPS_BODIES
}
#undef TZ_CLAMPS_BODIES

namespace kernels::avx512 {
ZReplaceSmallFKernel ReplaceSmallF;
ZReplaceSmallDKernel ReplaceSmallD;
ZZeroBelowFKernel ZeroBelowF;
ZZeroBelowDKernel ZeroBelowD;
ZSoftClipFKernel SoftClipNegativeF;
ZSoftClipDKernel SoftClipNegativeD;
} // namespace kernels::avx512

// The curve's constants; the float ones are literals of their own, not
// roundings of the double ones.
template <class T> struct ZSoftClipConstants;
template <> struct ZSoftClipConstants<float> {
    static constexpr float T = -2.65f, K1 = 0.07531478f, K2 = 0.5168815f, K3 = -0.9987567f,
                           K4 = 0.0069912514f, K5 = 0.3059115f, K6 = 0.04239076f, K7 = -0.016643047f,
                           K8 = 0.94610244f;
};
template <> struct ZSoftClipConstants<double> {
    static constexpr double T = -2.65, K1 = 0.07531478194505326, K2 = 0.5168815521901706,
                            K3 = -0.9987566805102688, K4 = 0.006991251452063807, K5 = 0.3059115174837643,
                            K6 = 0.04239076087833382, K7 = -0.016643047382363805, K8 = 0.9461024711289657;
};
