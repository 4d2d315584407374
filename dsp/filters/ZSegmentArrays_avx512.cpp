#include "dsp/ZApproxAvx512.h"
#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZSegmentArrays.h"

// The AVX2 bodies' formulas on wider blocks: every element a vector block
// covers gets the bits the AVX2 body gives it, and the last elements (fewer
// than 4 floats or 2 doubles) go through the maths library as there.
namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Blocks of 16 floats, then one of 8 and one of 4 (masked: the other lanes
// hold zeros, whose special values stay in their own lanes); returns where
// the last 0 to 3 begin. Each block is read whole before it is written.
template <class Block> int32_t Passes(float* out, const float* in, int32_t count, Block block) {
    int32_t i = 0;
    for (; count - i >= 16; i += 16)
        _mm512_storeu_ps(out + i, block(_mm512_loadu_ps(in + i)));
    for (const int32_t width : {8, 4}) {
        if (count - i >= width) {
            const __mmask16 m = Vec16F::TailMask(width);
            Vec16F::StoreTail(out + i, m, block(Vec16F::LoadTail(in + i, m)));
            i += width;
        }
    }
    return i;
}

// Blocks of 8 doubles, then one of 4 and one of 2; returns where the last
// one begins.
template <class Block> int32_t Passes(double* out, const double* in, int32_t count, Block block) {
    int32_t i = 0;
    for (; count - i >= 8; i += 8)
        _mm512_storeu_pd(out + i, block(_mm512_loadu_pd(in + i)));
    for (const int32_t width : {4, 2}) {
        if (count - i >= width) {
            const __mmask8 m = Vec8D::TailMask(width);
            Vec8D::StoreTail(out + i, m, block(Vec8D::LoadTail(in + i, m)));
            i += width;
        }
    }
    return i;
}

#include "dsp/filters/ZSegmentArraysWide.inc"

} // namespace

#include "dsp/filters/ZSegmentArraysBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
