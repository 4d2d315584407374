#include "dsp/ZKernelAvx2.h"
#include "dsp/ZMovingWindows.h"
#include "platform/perf/VectorOps.h"

// The walk is one dependent chain of sums: the generic loop in the AVX2
// encoding, with each square fused into the sum or difference it meets.
namespace kernels::avx2 {

namespace {

struct WindowArith {
    static double AddSquare(double sum, float x) { return __builtin_fma((double)x, (double)x, sum); }
    static double AddSquare(double sum, double x) { return __builtin_fma(x, x, sum); }
    static double SubSquare(double sum, float x) { return __builtin_fma(-(double)x, (double)x, sum); }
    static double SubSquare(double sum, double x) { return __builtin_fma(-x, x, sum); }
    static double SquareDifference(double a, double b) { return __builtin_fma(a, a, -(b * b)); }
    static float Sqrt(float x) { return __builtin_sqrtf(x); }
    static double Sqrt(double x) { return __builtin_sqrt(x); }
};

#include "dsp/ZMovingWindowLoops.inc"

} // namespace

TZ_MOVING_DEFINE
#undef TZ_MOVING_DEFINE

} // namespace kernels::avx2
