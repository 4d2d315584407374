#include "dsp/ZApproxAvx2.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZSegmentArrays.h"

namespace kernels::avx2 {

namespace {

// Blocks of 8 floats, then one block of 4 (both halves of the vector hold
// the same four, so a test over the vector sees only real elements); returns
// where the last 0 to 3 begin. Each block is read whole before it is written.
template <class Block> int32_t Passes(float* out, const float* in, int32_t count, Block block) {
    int32_t i = 0;
    // Two blocks a step: their long chains of approximation steps overlap.
    for (; count - i >= 16; i += 16) {
        const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
        const __m256 ya = block(a), yb = block(b);
        _mm256_storeu_ps(out + i, ya);
        _mm256_storeu_ps(out + i + 8, yb);
    }
    for (; count - i >= 8; i += 8)
        _mm256_storeu_ps(out + i, block(_mm256_loadu_ps(in + i)));
    if (count - i >= 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(block(_mm256_set_m128(x, x))));
        i += 4;
    }
    return i;
}

// Blocks of 4 doubles, then one block of 2; returns where the last one begins.
template <class Block> int32_t Passes(double* out, const double* in, int32_t count, Block block) {
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        _mm256_storeu_pd(out + i, block(_mm256_loadu_pd(in + i)));
    if (count - i >= 2) {
        const __m128d x = _mm_loadu_pd(in + i);
        _mm_storeu_pd(out + i, _mm256_castpd256_pd128(block(_mm256_set_m128d(x, x))));
        i += 2;
    }
    return i;
}

#include "dsp/filters/ZSegmentArraysWide.inc"

} // namespace

#include "dsp/filters/ZSegmentArraysBodies.inc"

} // namespace kernels::avx2
