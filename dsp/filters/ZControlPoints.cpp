/*
 * Compiles the scalar, baseline bodies of the envelope segment kernels. The body text comes from a
 * shared include, placed inside kernels::generic after Ops and the alias Shapes, which carry this
 * level's arithmetic and array functions. The macro list at the end runs at global scope and
 * handles every kernel once.
 */
#include "dsp/filters/ZControlPoints.h"

#include <emmintrin.h>

#include <cmath>

#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

// Every product and sum rounded by itself.
struct Ops {
    static constexpr bool kFusedQuartic = false;
    static float Fma(float a, float b, float c) { return a * b + c; }
    static double Fma(double a, double b, double c) { return a * b + c; }
    static float Floor(float v) { return std::floor(v); }
    static double Floor(double v) { return std::floor(v); }
    static double Exp(double v) { return std::exp(v); }
    static double Sqrt(double v) { return std::sqrt(v); }
    // The processor's truncation, defined for NaN and out-of-range values.
    static int32_t Truncate(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
    // Rounds toward zero, so -1.7 gives -1. A plain cast of 3e9 to int32_t would be undefined; the
    // instruction gives -2^31.
    static int32_t Truncate(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
    // The leading :: is needed: without it the name finds this member, which would call itself.
    static void RampF(float* v, int32_t n, double s, double d) { ::RampF(v, n, s, d); }
    static void RampD(double* v, int32_t n, double s, double d) { ::RampD(v, n, s, d); }
    static void SetF(float value, float* v, int32_t n) { platform::VectorSetF(value, v, n); }
    static void SetD(double value, double* v, int32_t n) { platform::VectorSetD(value, v, n); }
    static void MulAddScalarF(float* o, const float* in, int32_t n, float m, float c) {
        ::MulAddScalarF(o, in, n, m, c);
    }
    // Bound to this namespace's own array functions, so the generic bodies stay on the generic
    // level.
    static constexpr auto& StairsArrayF = kernels::generic::StairsArrayF;
    static constexpr auto& StairsArrayD = kernels::generic::StairsArrayD;
    static constexpr auto& SineSegmentArrayF = kernels::generic::SineSegmentArrayF;
    static constexpr auto& SineSegmentArrayD = kernels::generic::SineSegmentArrayD;
    static constexpr auto& PowerCurveArrayF = kernels::generic::PowerCurveArrayF;
    static constexpr auto& PowerCurveArrayD = kernels::generic::PowerCurveArrayD;
};

using Shapes = ZControlPointShapes<Ops>;

} // namespace

#include "dsp/filters/ZControlPointBodies.inc"

} // namespace kernels::generic

// The wide argument completes the macro name: T1, RangeF, AVX2 becomes
// TZ_KERNEL_GENERIC_AVX2(ControlPointT1RangeF).
#define TZ_CONTROL_POINT_KERNEL(type, form, Kernel, wide) TZ_KERNEL_GENERIC_##wide(ControlPoint##type##form);
TZ_CONTROL_POINT_KERNELS(TZ_CONTROL_POINT_KERNEL)
