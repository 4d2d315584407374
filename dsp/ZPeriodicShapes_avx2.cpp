#include "dsp/ZKernelAvx2.h"
#include "dsp/ZPeriodicShapes.h"

namespace kernels::avx2 {

namespace {

__m256 FloorOf(__m256 a) {
    return VecF::Floor(a);
}
__m256d FloorOf(__m256d a) {
    return VecD::Floor(a);
}

#include "dsp/ZPeriodicShapesWide.inc"

} // namespace

TZ_SHAPES_DEFINE(F, float)
TZ_SHAPES_DEFINE(D, double)
#undef TZ_SHAPES_DEFINE

// The maths library's own functions, called once per element as in the
// generic body.
void TanhF(float* dst, const float* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = __builtin_tanhf(src[i]);
}
void TanhD(double* dst, const double* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = __builtin_tanh(src[i]);
}

} // namespace kernels::avx2
