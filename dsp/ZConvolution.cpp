#include "dsp/ZConvolution.h"

namespace kernels::generic {

namespace {

// Outputs begin .. end - 1 (a multiple of four apart), whole blocks of four
// taps, then the remaining taps one at a time.
void ConvolveFours(const float* x, float* y, int32_t begin, int32_t end, const float* h, int32_t m) {
    int32_t k = 0;
    for (; k + 4 <= m; k += 4) {
        const float h0 = h[k], h1 = h[k + 1], h2 = h[k + 2], h3 = h[k + 3];
        for (int32_t j = begin; j < end; ++j) {
            const float* xs = x + j - k;
            const float first = xs[0] * h0 + y[j];
            const float second = xs[-1] * h1 + xs[-2] * h2;
            y[j] = (first + second) + xs[-3] * h3;
        }
    }
    for (; k < m; ++k) {
        const float tap = h[k];
        for (int32_t j = begin; j < end; ++j)
            y[j] = x[j - k] * tap + y[j];
    }
}

void ConvolveAdd(const float* x, float* y, int32_t n, const float* h, int32_t m) {
    if (n <= 0 || m <= 0) return;
    const int32_t blocked = n & ~3;
    ConvolveFours(x, y, 0, blocked, h, m);
    for (int32_t j = blocked; j < n; ++j) {
        for (int32_t k = 0; k < m; ++k)
            y[j] = x[j - k] * h[k] + y[j];
    }
}

} // namespace

#include "dsp/ZConvolutionBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(ConvolveAddF);
