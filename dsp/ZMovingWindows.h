#pragma once
// Centred moving averages and norms over a window of w elements, in one pass
// whatever w is. The window of element j is j - h .. j + f - 1 with
// h = w / 2 and f = w - h, cut to 0 .. count - 1; the missing elements count
// as zero and the divisor stays w.
//
//   MovingAverage (dst, src, count, w, clampNegative)  (sum of the window) * (1/w),
//                                                      negatives raised to 0 with clampNegative
//   MovingNorm    (dst, src, count, w)                 sqrt(max(sum of squares, 0)) * (1/w)
//
// Two running sums in double (also for floats): the part behind j and the
// part from j on; the first sum, the scaling by 1/w (rounded to single
// precision in the F forms) and the clamp go through platform/perf. Each
// output is rounded to the element type before the scaling. Where the window
// fits (count >= w) the walk runs in three phases without bounds tests, the
// middle one adding the differences of the elements that enter and leave,
// formed in double (a float difference of squares would lose the small sums
// that follow large ones). dst must not overlap src. A window below 1, or
// a count of 0 or below, writes nothing.
//
// Both bodies (generic, and one wide body for AVX2 and AVX-512 processors)
// walk in the same order; the wide norm fuses its squares with the sums they
// are added to, so its results may differ in the last bits.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T>
using ZMovingAverageKernel = void(T* dst, const T* src, int32_t count, int32_t w, uint8_t clampNegative);
template <class T> using ZMovingNormKernel = void(T* dst, const T* src, int32_t count, int32_t w);

extern ZKernel<ZMovingAverageKernel<float>> MovingAverageF;
extern ZKernel<ZMovingAverageKernel<double>> MovingAverageD;
extern ZKernel<ZMovingNormKernel<float>> MovingNormF;
extern ZKernel<ZMovingNormKernel<double>> MovingNormD;

#define TZ_MOVING_BODIES                                                                                     \
    ZMovingAverageKernel<float> MovingAverageF;                                                              \
    ZMovingAverageKernel<double> MovingAverageD;                                                             \
    ZMovingNormKernel<float> MovingNormF;                                                                    \
    ZMovingNormKernel<double> MovingNormD;

namespace kernels::generic {
TZ_MOVING_BODIES
}
namespace kernels::avx2 {
TZ_MOVING_BODIES
}
#undef TZ_MOVING_BODIES
