#pragma once
// The blocks of a rounded state's stamp in an opaque colour: AlphaBlend of
// an opaque colour gives each pixel the colour's B, G and R and keeps its
// own alpha. A generic body (SSE2, four pixels a step) and an AVX2 body
// (eight); both give the same bytes.

#include <cstdint>

#include "dsp/ZKernel.h"

// Rows of n pixels one under another (stride pixels apart): each pixel's
// B, G and R set to rgb's, its alpha kept.
using ZKeepAlphaFillKernel = void(uint32_t* out, int64_t stride, int32_t n, int32_t rows, uint32_t rgb);

extern ZKernel<ZKeepAlphaFillKernel> FillRowsKeepingAlpha;

namespace kernels::generic {
ZKeepAlphaFillKernel FillRowsKeepingAlpha;
} // namespace kernels::generic
namespace kernels::avx2 {
ZKeepAlphaFillKernel FillRowsKeepingAlpha;
} // namespace kernels::avx2
