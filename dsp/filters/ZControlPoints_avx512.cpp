#include "dsp/ZKernelAvx512.h"
#include "dsp/ZRamps.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "platform/perf/VectorOps.h"

// The per-element kernels: the operations of the AVX2 bodies in the same
// order, so the results are the same bits. The shapes with array functions
// (types 2, 6 and 12) write their positions as the other bodies do and map
// them through the AVX-512 array functions, which give the AVX2 ones' bits.
namespace kernels::TZ_AVX512_NAMESPACE {

// The array functions of this unit's level (on the emulation layer, those
// built on it as well).
ZStairsArrayFKernel StairsArrayF;
ZStairsArrayDKernel StairsArrayD;
ZSineSegmentArrayFKernel SineSegmentArrayF;
ZSineSegmentArrayDKernel SineSegmentArrayD;
ZPowerCurveArrayFKernel PowerCurveArrayF;
ZPowerCurveArrayDKernel PowerCurveArrayD;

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
    static void RampF(float* v, int32_t n, double s, double d) { ::RampF(v, n, s, d); }
    static void RampD(double* v, int32_t n, double s, double d) { ::RampD(v, n, s, d); }
    static void SetF(float value, float* v, int32_t n) { platform::VectorSetF(value, v, n); }
    static void SetD(double value, double* v, int32_t n) { platform::VectorSetD(value, v, n); }
    static constexpr auto& StairsArrayF = TZ_AVX512_NAMESPACE::StairsArrayF;
    static constexpr auto& StairsArrayD = TZ_AVX512_NAMESPACE::StairsArrayD;
    static constexpr auto& SineSegmentArrayF = TZ_AVX512_NAMESPACE::SineSegmentArrayF;
    static constexpr auto& SineSegmentArrayD = TZ_AVX512_NAMESPACE::SineSegmentArrayD;
    static constexpr auto& PowerCurveArrayF = TZ_AVX512_NAMESPACE::PowerCurveArrayF;
    static constexpr auto& PowerCurveArrayD = TZ_AVX512_NAMESPACE::PowerCurveArrayD;
};

using Shapes = ZControlPointShapes<Ops>;

} // namespace

TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_DEFINE_AVX512)

} // namespace kernels::TZ_AVX512_NAMESPACE
