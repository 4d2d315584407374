/*
 * Runs the AVX2 cosine over an array eight floats at a time; leftover entries of out stay
 * unwritten.
 */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx2.h"
#pragma GCC diagnostic pop
#include "tests/dsp/oscillators/CosineApproxProbe.h"

void cosine_probe::CosineAvx2(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, kernels::avx2::CosineApprox(_mm256_loadu_ps(in + i)));
}
