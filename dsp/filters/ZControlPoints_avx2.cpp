#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "dsp/filters/ZControlPoints.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {

namespace {

// Fused multiply-adds where the shapes allow; floor by the rounding
// instruction; the library's exp for type 1, as the generic body.
struct Ops {
    static constexpr bool kFusedQuartic = true;
    static float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    static double Fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
    static float Floor(float v) { return _mm_cvtss_f32(_mm_floor_ss(_mm_setzero_ps(), _mm_set_ss(v))); }
    static double Floor(double v) { return _mm_cvtsd_f64(_mm_floor_sd(_mm_setzero_pd(), _mm_set_sd(v))); }
    static double Exp(double v) { return __builtin_exp(v); }
    static double Sqrt(double v) { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v))); }
    static int32_t Truncate(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
    static int32_t Truncate(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
    static void RampF(float* v, int32_t n, double s, double d) { ::RampF(v, n, s, d); }
    static void RampD(double* v, int32_t n, double s, double d) { ::RampD(v, n, s, d); }
    static void SetF(float value, float* v, int32_t n) { platform::VectorSetF(value, v, n); }
    static void SetD(double value, double* v, int32_t n) { platform::VectorSetD(value, v, n); }
    static void MulAddScalarF(float* o, const float* in, int32_t n, float m, float c) {
        ::MulAddScalarF(o, in, n, m, c);
    }
    static constexpr auto& StairsArrayF = kernels::avx2::StairsArrayF;
    static constexpr auto& StairsArrayD = kernels::avx2::StairsArrayD;
    static constexpr auto& SineSegmentArrayF = kernels::avx2::SineSegmentArrayF;
    static constexpr auto& SineSegmentArrayD = kernels::avx2::SineSegmentArrayD;
    static constexpr auto& PowerCurveArrayF = kernels::avx2::PowerCurveArrayF;
    static constexpr auto& PowerCurveArrayD = kernels::avx2::PowerCurveArrayD;
};

using Shapes = ZControlPointShapes<Ops>;

} // namespace

TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_DEFINE)

} // namespace kernels::avx2
