#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "dsp/filters/ZControlPoints.h"

// The per-element kernels: the operations of the AVX2 bodies in the same
// order, so the results are the same bits. The shapes with array functions
// (types 2, 6 and 12) run their AVX2 bodies here.
namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

struct Ops {
    static constexpr bool kFusedQuartic = true;
    static float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    static double Fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
    static float Floor(float v) { return __builtin_floorf(v); }
    static double Floor(double v) { return __builtin_floor(v); }
    static double Exp(double v) { return __builtin_exp(v); }
    static double Sqrt(double v) { return __builtin_sqrt(v); }
    static int32_t Truncate(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
    static int32_t Truncate(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
};

using Shapes = ZControlPointShapes<Ops>;

} // namespace

TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_DEFINE_AVX512)

} // namespace kernels::TZ_AVX512_NAMESPACE
