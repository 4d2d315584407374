#pragma once
// Segment-shape kernels of the envelope control points: each evaluates one
// segment's shape at many positions. A kernel takes the segment's parameter
// block (doubles, read only; for types 1 to 7 element 0 is the segment's end,
// which no kernel reads) and either a start and a step (Range: positions
// start, start + step, ... carried by repeated addition in double) or an
// array of positions (Map: in may be out). Every kernel but type 1
// overwrites out[0..count); type 1 adds into it. A count of 0 or less writes
// nothing.
//
// type block                                           value at x
//  1   end, o, s, A                                    out += A * exp(-((x + o) * s)^2)
//  2   end, x0, b, (width), s, h                       trunc((x - x0) * s) * h + b
//  3   end, x0, L0, L1, (width), s                     L0 if trunc((x - x0) * s) is even, else L1
//  4   end, x0, b, A, s                                (g - floor(g)) * A + b, g = (x - x0) * s
//  5   end, x0, b, A, (unread), s                      (1 - |2 (g - floor(g)) - 1|) * A + b
//  6   end, x0, b, A, (unread), s                      sin((x - x0) * s - pi/2) * A + b
//  7   end, c, m                                       x * m + c
//  8   a, b, c                                         (x * a + b) * x + c
//  9   o, c4, c3, c2, c1, c0                           quartic in u = x + o
// 10   two type-9 blocks, split                        EvaluateTwoPartPolynomial
// 11   two type-12 blocks, split                       EvaluateTwoPartPowerCurve
// 12   o, s, b, A, p, q                                the power curve of PowerCurveArray
// 13   a, b, c, flag (int32), (unread), t0, u0, ku, kt t = sqrt(max(x * ku + u0, 0)) * kt + t0,
//                                                      (t * a + b) * t + c
// 14   a, b, c, d                                      ((x * a + b) * x + c) * x + d
//
// trunc is the processor's conversion to a signed 32-bit integer (NaN and
// out-of-range values give -2^31). Float kernels of types 3, 4, 5 and 8 round
// the block and the positions to float and compute in float; 2, 6 and 12 do
// so through their array functions (dsp/filters/ZSegmentArrays.h); the others
// compute in double and round the result. Types 2, 6 and 12 write the
// positions first (RampF/RampD, or start everywhere when |step| < 1e-10 or
// step is NaN) and then map them in place. Type 9 adds its offset to start
// once and carries x + o.
//
// The generic bodies round every operation; the wide bodies fuse where the
// shapes allow (types 1, 4, 5, 7, 8, 9, 13, 14), so they may differ in the
// last bit. An AVX-512 body gives the same bits as the AVX2 body; kernels
// without one run their AVX2 body on AVX-512 processors. Types 10 and 11 have Map kernels only: their Range
// is split by the segment at its split position. ControlPointT7RangeD, ControlPointT7MapD and
// ControlPointT8RangeD are the vector library's (dsp/ZLineSegments.h).

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/ZLineSegments.h"

using ZSegmentRangeFKernel = void(const double* block, float* out, double start, double step, int32_t count);
using ZSegmentRangeDKernel = void(const double* block, double* out, double start, double step, int32_t count);
using ZSegmentMapFKernel = void(const double* block, float* out, const float* in, int32_t count);
// ZSegmentMapDKernel comes from dsp/ZLineSegments.h.

// The kernels, by type and form: X(type, form, kernel type, wide bodies),
// the wide bodies AVX2 or AVX2_AVX512.
#define TZ_CONTROL_POINT_KERNELS(X)                                                                          \
    X(T1, RangeF, ZSegmentRangeFKernel, AVX2)                                                                \
    X(T1, RangeD, ZSegmentRangeDKernel, AVX2)                                                                \
    X(T1, MapF, ZSegmentMapFKernel, AVX2)                                                                    \
    X(T1, MapD, ZSegmentMapDKernel, AVX2)                                                                    \
    X(T2, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T2, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                         \
    X(T2, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                             \
    X(T2, MapD, ZSegmentMapDKernel, AVX2_AVX512)                                                             \
    X(T3, RangeF, ZSegmentRangeFKernel, AVX2)                                                                \
    X(T3, RangeD, ZSegmentRangeDKernel, AVX2)                                                                \
    X(T3, MapF, ZSegmentMapFKernel, AVX2)                                                                    \
    X(T3, MapD, ZSegmentMapDKernel, AVX2)                                                                    \
    X(T4, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T4, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                         \
    X(T4, MapF, ZSegmentMapFKernel, AVX2)                                                                    \
    X(T4, MapD, ZSegmentMapDKernel, AVX2)                                                                    \
    X(T5, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T5, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                         \
    X(T5, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                             \
    X(T5, MapD, ZSegmentMapDKernel, AVX2_AVX512)                                                             \
    X(T6, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T6, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                         \
    X(T6, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                             \
    X(T6, MapD, ZSegmentMapDKernel, AVX2_AVX512)                                                             \
    X(T7, RangeF, ZSegmentRangeFKernel, AVX2)                                                                \
    X(T7, MapF, ZSegmentMapFKernel, AVX2)                                                                    \
    X(T8, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T8, MapF, ZSegmentMapFKernel, AVX2)                                                                    \
    X(T8, MapD, ZSegmentMapDKernel, AVX2)                                                                    \
    X(T9, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                         \
    X(T9, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                         \
    X(T9, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                             \
    X(T9, MapD, ZSegmentMapDKernel, AVX2_AVX512)                                                             \
    X(T10, MapF, ZSegmentMapFKernel, AVX2)                                                                   \
    X(T10, MapD, ZSegmentMapDKernel, AVX2)                                                                   \
    X(T11, MapF, ZSegmentMapFKernel, AVX2)                                                                   \
    X(T11, MapD, ZSegmentMapDKernel, AVX2)                                                                   \
    X(T12, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                        \
    X(T12, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                        \
    X(T12, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                            \
    X(T12, MapD, ZSegmentMapDKernel, AVX2_AVX512)                                                            \
    X(T13, RangeFB, ZSegmentRangeFKernel, AVX2_AVX512)                                                       \
    X(T13, RangeDB, ZSegmentRangeDKernel, AVX2_AVX512)                                                       \
    X(T13, MapFB, ZSegmentMapFKernel, AVX2_AVX512)                                                           \
    X(T13, MapDB, ZSegmentMapDKernel, AVX2_AVX512)                                                           \
    X(T14, RangeF, ZSegmentRangeFKernel, AVX2_AVX512)                                                        \
    X(T14, RangeD, ZSegmentRangeDKernel, AVX2_AVX512)                                                        \
    X(T14, MapF, ZSegmentMapFKernel, AVX2_AVX512)                                                            \
    X(T14, MapD, ZSegmentMapDKernel, AVX2)

#define TZ_CONTROL_POINT_EXTERN(type, form, Kernel, wide) extern ZKernel<Kernel> ControlPoint##type##form;
#define TZ_CONTROL_POINT_BODY(type, form, Kernel, wide) Kernel ControlPoint##type##form;

TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_EXTERN)

namespace kernels::generic {
TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_BODY)
}
namespace kernels::avx2 {
TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_BODY)
}
namespace kernels::avx512 {
TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_BODY)
}

#undef TZ_CONTROL_POINT_EXTERN
#undef TZ_CONTROL_POINT_BODY
