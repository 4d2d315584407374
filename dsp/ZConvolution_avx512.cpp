#include "dsp/ZConvolution.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZConvolutionLoops.inc"
} // namespace

void ConvolveAddF(const float* x, float* y, int32_t n, const float* h, int32_t m) {
    if (n <= 0 || m <= 0) return;
    const int32_t sixteens = n & ~15;
    ConvolveBlocks<Vec16F>(x, y, 0, sixteens, h, m);
    int32_t j = sixteens;
    if (n - j >= 8) {
        ConvolveBlocks<ConvolveLanes8>(x, y, j, j + 8, h, m);
        j += 8;
    }
    if (n - j >= 4) {
        ConvolveFour(x, y, j, h, m);
        j += 4;
    }
    ConvolveTail(x, y, j, n, h, m);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
