#pragma once
// The AVX2 lanes of the phase bends (dsp/oscillators/ZPhaseBendsWide.inc):
// blocks of 8, then one of 4 in the lower half. Include only from *_avx2
// units (internal linkage, see dsp/ZKernel.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx2.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
namespace bendlanes {

// The arithmetic, comparisons and selection are the set's vector type's,
// the walk over blocks BlockWalk's (dsp/ZKernelMap.inc).
struct Lanes : VecF, BlockWalk<8, 4> {
    using V = __m256;
    using M = __m256;

    // Exactly W floats are read and written (the rest of a block of 4 is 0).
    template <int W> static V Load(const float* p) {
        if constexpr (W == 8) {
            return _mm256_loadu_ps(p);
        } else {
            return _mm256_set_m128(_mm_setzero_ps(), _mm_loadu_ps(p));
        }
    }
    template <int W> static void Store(float* p, V v) {
        if constexpr (W == 8) {
            _mm256_storeu_ps(p, v);
        } else {
            _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        }
    }
    // The 12-bit estimate of 1 / a.
    template <int W> static V Recip(V a) { return _mm256_rcp_ps(a); }

    // c - a b with one rounding.
    static V Fnma(V a, V b, V c) { return _mm256_fnmadd_ps(a, b, c); }
    static M LessEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    // The floor that raises the inexact flag, unlike the vector type's.
    static V Floor(V a) { return _mm256_floor_ps(a); }
};

} // namespace bendlanes
} // namespace
} // namespace kernels::avx2
