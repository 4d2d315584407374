#pragma once
// Layout kernels that move 32-bit bit patterns between interleaved and
// planar arrays; they serve any element type of that width.
//
//   DeinterleavePairs32 (first, second, src, count)
//       first[i] = src[2i], second[i] = src[2i + 1] for i below count / 2;
//       an odd last element is not read.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZDeinterleavePairsKernel = void(void* first, void* second, const void* src, int32_t count);

extern ZKernel<ZDeinterleavePairsKernel> DeinterleavePairs32;

namespace kernels::generic {
ZDeinterleavePairsKernel DeinterleavePairs32;
}
