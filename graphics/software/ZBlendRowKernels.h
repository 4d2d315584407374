#pragma once
// The AlphaBlend row of source pixels as a kernel: a generic body (SSE2,
// four pixels a step) and an AVX2 body (eight), the same bytes from both.
// Pixels are the bitmap's 32-bit words, B, G, R, A from the low byte.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZBlendRowKernel = void(uint32_t* out, const uint32_t* in, int32_t n, int32_t k);

extern ZKernel<ZBlendRowKernel> AlphaBlendRow;

namespace kernels::generic {
ZBlendRowKernel AlphaBlendRow;
} // namespace kernels::generic
namespace kernels::avx2 {
ZBlendRowKernel AlphaBlendRow;
} // namespace kernels::avx2
