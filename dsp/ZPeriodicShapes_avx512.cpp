#include "dsp/ZKernelAvx512.h"
#include "dsp/ZPeriodicShapes.h"

namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Round toward minus infinity without raising the inexact flag (one
// constant, as kTruncate).
constexpr int kRoundDown = 0x01 | 0x08;

// The masked forms, as Vec16F::Trunc.
__m512 FloorOf(__m512 a) {
    return _mm512_mask_roundscale_ps(a, (__mmask16)0xFFFF, a, kRoundDown);
}
__m512d FloorOf(__m512d a) {
    return _mm512_mask_roundscale_pd(a, (__mmask8)0xFF, a, kRoundDown);
}

#include "dsp/ZPeriodicShapesWide.inc"

} // namespace

TZ_SHAPES_DEFINE(F, float)
TZ_SHAPES_DEFINE(D, double)
#undef TZ_SHAPES_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
