#pragma once
// Linear ramps: fill an array with an arithmetic progression and return the
// value the next element would get, so that a ramp continues exactly across
// blocks. The running value is a double advanced by repeated addition (not
// start + i * step); the float forms round each element. All bodies give
// identical results. A count of 0 or below writes nothing and returns start.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZRampFKernel = double(float* values, int32_t count, double start, double step);
using ZRampDKernel = double(double* values, int32_t count, double start, double step);
using ZRampCountLastFKernel = double(float* values, double start, double step, int32_t count);

extern ZKernel<ZRampFKernel> RampF;
extern ZKernel<ZRampDKernel> RampD;
// RampF with the count last.
extern ZKernel<ZRampCountLastFKernel> RampCountLastF;

namespace kernels::generic {
ZRampFKernel RampF;
ZRampDKernel RampD;
ZRampCountLastFKernel RampCountLastF;
} // namespace kernels::generic

namespace kernels::avx2 {
ZRampFKernel RampF;
ZRampDKernel RampD;
ZRampCountLastFKernel RampCountLastF;
} // namespace kernels::avx2
