#include "dsp/ZDistances.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSums.h"

// One sequential loop, as in the generic body, with the operand orders and
// the fused square additions that dsp/ZSums.h and dsp/ZDistances.h name.
namespace kernels::avx2 {
namespace {

struct ReduceOrder {
    template <class T> static T Min(T r, T t) { return t < r ? t : r; }
    template <class T> static T Max(T r, T t) { return t > r ? t : r; }
    template <class T> static T Floor(T v, T floor) { return floor > v ? floor : v; }
    // r + x * x with one rounding.
    static double AddSquare(double r, double x) {
        const __m128d vx = _mm_set_sd(x);
        return _mm_cvtsd_f64(_mm_fmadd_sd(vx, vx, _mm_set_sd(r)));
    }
};

#include "dsp/ZReductionLoops.inc"

} // namespace

TZ_SUMS_DEFINE(F, float)
TZ_SUMS_DEFINE(D, double)
TZ_DISTANCES_DEFINE(F, float, float)
TZ_DISTANCES_DEFINE(D, double, double)
#undef TZ_SUMS_DEFINE
#undef TZ_DISTANCES_DEFINE

} // namespace kernels::avx2
