#include "dsp/ZComplexPairs.h"
#include "dsp/ZKernelAvx2.h"

// The generic pair loops in the AVX2 encoding, with the fused steps.
namespace kernels::avx2 {

namespace {

struct PairArith {
    static float MulAdd(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    static double MulAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
    static float MulSub(float a, float b, float c) { return __builtin_fmaf(a, b, -c); }
    static double MulSub(double a, double b, double c) { return __builtin_fma(a, b, -c); }
    static double Sqrt(double x) { return __builtin_sqrt(x); }
};

float PairRsqrt(float x) {
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

#include "dsp/ZComplexPairLoops.inc"

} // namespace

TZ_COMPLEX_DEFINE(F, float)
TZ_COMPLEX_DEFINE(D, double)
#undef TZ_COMPLEX_DEFINE

void NormalizeVectors2F(float* dst, const float* x, int32_t count) {
    NormalizeFloats(dst, x, count);
}
void NormalizeVectors2D(double* dst, const double* x, int32_t count) {
    NormalizeDoubles(dst, x, count);
}

} // namespace kernels::avx2
