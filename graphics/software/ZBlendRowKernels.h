#pragma once
// The AlphaBlend rows as kernels, of source pixels and of one colour: a
// generic body (SSE2, four pixels a step) and an AVX2 body (eight), the row
// of source pixels, the row of one colour and a filled shape's spans an
// AVX-512 body (sixteen) too, the same bytes from all.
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
// The spans of a row mixed so: count pairs of columns from row (both ends
// included, left to right, apart). A filled shape's row in one call.
using ZSolidSpansKernel = void(uint32_t* row, const int32_t* ends, int32_t count, uint32_t color);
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

// A group of four neighbouring pixels of one colour under per-pixel coverage
// (E = ((A + 1) * C) >> 8; a lane of coverage 0 keeps its pixel): dx and dy
// from an origin, the coverage bytes lane by lane from the low byte.
struct ZMaskChunk {
    int32_t dx, dy;
    uint32_t coverage;
};
// A group's mix towards one colour worked out ahead, lane by lane (pixels 0
// and 1 in the low half, 2 and 3 in the high half, B, G, R, A each): a byte p
// becomes (p * mul + add) >> 8, which is (p * (255 - E) + c * E) >> 8 inside,
// and p (256 and 0) where E is 0 and on the alpha lanes, c (0 and 256 c)
// where E is 255, so every lane gets what BlendAlphaBlend gives it.
struct alignas(16) ZMixWeights {
    uint16_t mul[16], add[16];
};

extern ZKernel<ZBlendRowKernel> AlphaBlendRow;
extern ZKernel<ZBlendRowsKernel> AlphaBlendRows;
extern ZKernel<ZSolidRowKernel> AlphaBlendSolidRow;
extern ZKernel<ZSolidSpansKernel> AlphaBlendSolidSpans;
extern ZKernel<ZSolidColumnKernel> AlphaBlendSolidColumn;
extern ZKernel<ZMaskRowsKernel> AlphaBlendMaskRows;

namespace kernels::generic {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZSolidSpansKernel AlphaBlendSolidSpans;
ZSolidColumnKernel AlphaBlendSolidColumn;
ZMaskRowsKernel AlphaBlendMaskRows;
} // namespace kernels::generic
namespace kernels::avx2 {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZSolidSpansKernel AlphaBlendSolidSpans;
ZSolidColumnKernel AlphaBlendSolidColumn;
} // namespace kernels::avx2
namespace kernels::avx512 {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZMaskRowsKernel AlphaBlendMaskRows;
ZSolidSpansKernel AlphaBlendSolidSpans;
} // namespace kernels::avx512
