#pragma once
// The floating line's samples mixed four pixels at a time, for walks whose
// every sample's square lies inside the clip and the bitmap: a generic body
// (SSE2, ZLineLoops.h's own steps), an AVX2 body (a sample's square in one
// 16-lane mix) and an AVX-512 body (the AVX2 body's mix, its weights spread
// in one step), the same bytes from all.

#include <cstdint>

#include "dsp/ZKernel.h"

// Up to kSquareWalkBlock segments, segment k from (ax[k], ay[k]) to
// (bx[k], by[k]) with ax[k] <= bx[k], its unit step (sx[k], sy[k]).
constexpr int32_t kSquareWalkBlock = 64;
struct ZSquareWalks {
    alignas(16) double ax[kSquareWalkBlock], ay[kSquareWalkBlock], bx[kSquareWalkBlock], by[kSquareWalkBlock],
        sx[kSquareWalkBlock], sy[kSquareWalkBlock];
};

// The n segments' samples, walked as LineFLoop walks them (along x, or
// down from the upper end for a step within 0.001 of upright), each sample
// alpha blended into its four pixels as zline::BlendSquare blends them;
// pixels is the bitmap's first row, width pixels long.
using ZSquareWalksKernel = void(uint32_t* pixels, int64_t width, const ZSquareWalks& walks, int32_t n,
                                uint32_t color);

extern ZKernel<ZSquareWalksKernel> AlphaBlendSquareWalks;

namespace kernels::generic {
ZSquareWalksKernel AlphaBlendSquareWalks;
} // namespace kernels::generic
namespace kernels::avx2 {
ZSquareWalksKernel AlphaBlendSquareWalks;
} // namespace kernels::avx2
namespace kernels::avx512 {
ZSquareWalksKernel AlphaBlendSquareWalks;
} // namespace kernels::avx512
