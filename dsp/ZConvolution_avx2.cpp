#include "dsp/ZConvolution.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZConvolutionLoops.inc"
} // namespace

void ConvolveAddF(const float* x, float* y, int32_t n, const float* h, int32_t m) {
    if (n <= 0 || m <= 0) return;
    const int32_t eights = n & ~7;
    ConvolveBlocks<VecF>(x, y, 0, eights, h, m);
    int32_t j = eights;
    if (n - j >= 4) {
        ConvolveFour(x, y, j, h, m);
        j += 4;
    }
    ConvolveTail(x, y, j, n, h, m);
}

} // namespace kernels::avx2
