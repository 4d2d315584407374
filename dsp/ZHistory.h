#pragma once
// Kernels whose output depends on earlier inputs, carrying their history
// from one block to the next.
//
//   RunningSum     (dst, src, count, start) -> the sum after the last element
//                  dst[0] = start, dst[i] = dst[i - 1] + src[i], summed in the
//                  element type. Reads src[1] .. src[count] (count + 1
//                  elements) and never src[0]: consecutive blocks overlap by one.
//   FirstDifference (dst, src, count, previous) -> src[count - 1] (or previous)
//                  dst[i] = src[i] - src[i - 1], src[-1] being previous.
//   SecondDifference (dst, src, count, previousInput, previousDifference)
//                  d = src[i] - p; dst[i] = d - q; p = src[i]; q = d, with p and
//                  q loaded from and stored back to the caller's cells (also for
//                  a count of 0 or below).
//   UpsampleLinear (dst, src, count, factor, state)
//                  factor outputs per input stepping from the previous input p
//                  (state at first) to the input v:
//                  dst[i * factor + j] = w[j] * p + (1 - w[j]) * v in double,
//                  w[j] = (factor - 1 - j) * (1.0 / factor); the last of each
//                  group is v. state gets the last input. A factor of 1 copies
//                  and leaves state alone; a count of 0 or below leaves state
//                  alone; a factor of 0 or below writes nothing but still
//                  stores the last input.
//
// dst may be src except for the upsampler. The sums and differences are
// identical in every body; the AVX2 body of the upsampler (which also serves
// AVX-512 processors) fuses v * (1 - w[j]) onto the rounded w[j] * p.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZRunningSumFKernel = float(float* dst, const float* src, int32_t count, float start);
using ZRunningSumDKernel = double(double* dst, const double* src, int32_t count, double start);
using ZSecondDifferenceFKernel = void(float* dst, const float* src, int32_t count, float* previousInput,
                                      float* previousDifference);
using ZSecondDifferenceDKernel = void(double* dst, const double* src, int32_t count, double* previousInput,
                                      double* previousDifference);
using ZUpsampleFKernel = void(float* dst, const float* src, int32_t count, int32_t factor, float* state);
using ZUpsampleDKernel = void(double* dst, const double* src, int32_t count, int32_t factor, double* state);

extern ZKernel<ZRunningSumFKernel> RunningSumF;
extern ZKernel<ZRunningSumDKernel> RunningSumD;
// Same types as the running sum: the scalar is the previous input.
extern ZKernel<ZRunningSumFKernel> FirstDifferenceF;
extern ZKernel<ZRunningSumDKernel> FirstDifferenceD;
extern ZKernel<ZSecondDifferenceFKernel> SecondDifferenceF;
extern ZKernel<ZSecondDifferenceDKernel> SecondDifferenceD;
extern ZKernel<ZUpsampleFKernel> UpsampleLinearF;
extern ZKernel<ZUpsampleDKernel> UpsampleLinearD;

#define TZ_HISTORY_BODIES                                                                                    \
    ZRunningSumFKernel RunningSumF, FirstDifferenceF;                                                        \
    ZRunningSumDKernel RunningSumD, FirstDifferenceD;                                                        \
    ZSecondDifferenceFKernel SecondDifferenceF;                                                              \
    ZSecondDifferenceDKernel SecondDifferenceD;                                                              \
    ZUpsampleFKernel UpsampleLinearF;                                                                        \
    ZUpsampleDKernel UpsampleLinearD;

namespace kernels::generic {
TZ_HISTORY_BODIES
}
namespace kernels::avx2 {
TZ_HISTORY_BODIES
}
#undef TZ_HISTORY_BODIES

// Weight tables up to this factor live on the stack (factor * 16 bytes);
// larger factors form each weight where it is used, with the same result.
constexpr int32_t kUpsampleTableFactor = 1024;
