/*
 * Reads sample tables at fractional positions with linear or cubic interpolation, using scalar
 * arithmetic that imitates four-wide groups. The arithmetic struct comes before the shared loops
 * and bodies; the wrapped readers are thin wrappers over one template, and the closing lines
 * attach the dispatched kernels to their bodies.
 */
#include "dsp/ZTableReaders.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include "dsp/ZIntegerRamps.h"
#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

// Groups of four; every product and sum rounded as written.
struct TableArith {
    static constexpr int32_t kGroup = 4;
    // At t = 1 the result can miss e1 through rounding: e0 = 1e8 and e1 = 1 give d = -1e8 and a
    // result of 0.
    static float Lerp(float e0, float e1, float t) {
        const float d = e1 - e0;
        const float p = d * t;
        return p + e0;
    }
    // A Catmull-Rom cubic through y0 at t = 0 and y1 at t = 1. Samples 0, 1, 4, 9 at t = 0.5 give
    // inner = -14, then 1 * 0.5 + 2 = 2.5, and finally 2.25.
    static float CubicSingle(float ym, float y0, float y1, float y2, float t) {
        const float inner = ((y2 - ym) + 3.0f * (y0 - y1)) * t - (y2 + 5.0f * y0);
        return ((2.0f * y1 + ym + 0.5f * inner) * t + 0.5f * (y1 - ym)) * t + y0;
    }
    // The same polynomial as CubicSingle with its terms grouped differently. The last bits can
    // differ, so the two are not interchangeable where results must match exactly.
    static float CubicGroup(float ym, float y0, float y1, float y2, float t) {
        const float high = 0.5f * t * ((3.0f * (y0 - y1) - ym) + y2);
        const float middle = (2.0f * y1 + ym) - 0.5f * (5.0f * y0 + y2);
        return ((high + middle) * t + 0.5f * (y1 - ym)) * t + y0;
    }
    // The low 31 bits, plus 2^31 when the top bit is set.
    static float GroupFraction(uint32_t f) {
        // Masking keeps the value non-negative for the signed conversion. The result is not scaled
        // to 0 .. 1: 0xC0000000 returns 3221225472, and 0xFFFFFFFF rounds up to 2^32.
        const float low = (float)(int32_t)(f & 0x7FFFFFFFu);
        return (f & 0x80000000u) ? low + 2147483648.0f : low;
    }
};

#include "dsp/ZTableReaderLoops.inc"

} // namespace

#include "dsp/ZTableReaderBodies.inc"

// The template argument selects linear (false) or cubic (true). Phases are floats even when the
// output is double. None of the kernel lines below names these four functions.
void ReadWrappedTableLinearF(const ZSampleTable* table, float* out, const float* phases, int32_t count) {
    ReadWrapped<false>(table, out, phases, count);
}
void ReadWrappedTableLinearD(const ZSampleTable* table, double* out, const float* phases, int32_t count) {
    ReadWrapped<false>(table, out, phases, count);
}
void ReadWrappedTableCubicF(const ZSampleTable* table, float* out, const float* phases, int32_t count) {
    ReadWrapped<true>(table, out, phases, count);
}
void ReadWrappedTableCubicD(const ZSampleTable* table, double* out, const float* phases, int32_t count) {
    ReadWrapped<true>(table, out, phases, count);
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(TableLookupLinearF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableLookupLinearToD);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableLookupCubicF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableLookupCubicToD);
// This kernel, TableReadIndexFixedI16 and TableReadLinearF are attached to two bodies, the others
// in this list to three.
TZ_KERNEL_GENERIC_AVX2(TableReadIndexF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadIndexFixedF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadIndexI16);
TZ_KERNEL_GENERIC_AVX2(TableReadIndexFixedI16);
TZ_KERNEL_GENERIC_AVX2(TableReadLinearF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadLinearFixedF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadLinearI16);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadLinearFixedI16);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadCubicF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadCubicFixedF);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadCubicI16);
TZ_KERNEL_GENERIC_AVX2_AVX512(TableReadCubicFixedI16);
TZ_KERNEL_GENERIC_AVX2_AVX512(InterpolateTableCubicBlock);
TZ_KERNEL_GENERIC_AVX2_AVX512(InterpolateTableLinearBlock);
