#include "dsp/ZKernelAvx2.h"
#include "dsp/ZLineSegments.h"
#include "dsp/ZScaling.h"

namespace kernels::avx2 {

int32_t ControlPointT7RangeD(const double* block, double* dst, double start, double step, int32_t count) {
    const double intercept = block[1], slope = block[2];
    const double increment = step * slope;
    double v = __builtin_fma(start, slope, intercept);
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = v;
        v = v + increment;
    }
    return count;
}

void ControlPointT7MapD(const double* block, double* out, const double* in, int32_t count) {
    MulAddScalarD(out, in, count, block[2], block[1]);
}

int32_t ControlPointT8RangeD(const double* block, double* dst, double start, double step, int32_t count) {
    const double a = block[0], b = block[1], c = block[2];
    double t = start;
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = __builtin_fma(t, __builtin_fma(t, a, b), c);
        t = t + step;
    }
    return count;
}

} // namespace kernels::avx2
