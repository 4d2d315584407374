#pragma once
// The AlphaBlend rows as kernels, of source pixels and of one colour: a
// generic body (SSE2, four pixels a step) and an AVX2 body (eight), the row
// of source pixels an AVX-512 body (sixteen) too, the same bytes from all.
// Pixels are the bitmap's 32-bit words, B, G, R, A from the low byte.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZBlendRowKernel = void(uint32_t* out, const uint32_t* in, int32_t n, int32_t k);
// Rows of such rows one under another, stride and inStride pixels apart: a
// blit's rows in one call. Rows that share memory are mixed in the rows'
// order, each as the row kernel mixes it.
using ZBlendRowsKernel = void(uint32_t* out, int64_t stride, const uint32_t* in, int64_t inStride, int32_t n,
                              int32_t rows, int32_t k);
// Every pixel mixed towards the colour by the colour's alpha.
using ZSolidRowKernel = void(uint32_t* out, int32_t n, uint32_t color);
// Rows of n pixels one under another (stride pixels apart), each of its own
// colour: an opaque colour is stored whole, as a fill stores it; any other
// mixes the row as the solid row does. A gradient's rows in one call.
using ZSolidColumnKernel = void(uint32_t* out, int64_t stride, int32_t n, int32_t rows,
                                const uint32_t* colors);
// Rows of n pixels one under another mixed towards one colour under the
// coverage bytes (E = ((A + 1) * C) >> 8, the destination's alpha kept), the
// coverage rows coverageStride bytes apart: a glyph's or a line's mask.
using ZMaskRowsKernel = void(uint32_t* out, int64_t stride, const uint8_t* coverage, int64_t coverageStride,
                             int32_t n, int32_t rows, uint32_t color);

extern ZKernel<ZBlendRowKernel> AlphaBlendRow;
extern ZKernel<ZBlendRowsKernel> AlphaBlendRows;
extern ZKernel<ZSolidRowKernel> AlphaBlendSolidRow;
extern ZKernel<ZSolidColumnKernel> AlphaBlendSolidColumn;
extern ZKernel<ZMaskRowsKernel> AlphaBlendMaskRows;

namespace kernels::generic {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZSolidColumnKernel AlphaBlendSolidColumn;
ZMaskRowsKernel AlphaBlendMaskRows;
} // namespace kernels::generic
namespace kernels::avx2 {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZSolidColumnKernel AlphaBlendSolidColumn;
} // namespace kernels::avx2
namespace kernels::avx512 {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZMaskRowsKernel AlphaBlendMaskRows;
} // namespace kernels::avx512
