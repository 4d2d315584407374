#pragma once
// Finite impulse response filtering added to an output block.
//
//   ConvolveAddF (x, y, n, h, m)   y[j] += h[0] x[j] + h[1] x[j - 1] + ... + h[m - 1] x[j - m + 1]
//
// x carries the filter's history in front of it: x[-(m - 1)] .. x[-1] must be
// readable, so consecutive blocks of a stream are filtered by passing an
// input address with the previous samples before it. y must not overlap the
// input range or the taps. n or m of 0 or below leaves y unchanged.
//
// Every body walks blocks of taps in the outer loop and blocks of outputs in
// the inner one, so y is loaded and stored once per block of taps:
// - generic: outputs four at a time, taps four at a time as
//   ((x[j-k] h[k] + y) + (x[j-k-1] h[k+1] + x[j-k-2] h[k+2])) + x[j-k-3] h[k+3];
// - AVX2: outputs eight at a time with blocks of eight taps, then one block
//   of four outputs with blocks of four taps; AVX-512: sixteen with sixteen,
//   then eight with eight and four with four. A block of width W forms two
//   chains of fused multiply-adds, the odd taps onto y and the even taps
//   from x[j-k] h[k], and adds them.
// In every stage the taps past the last whole block follow one at a time
// (y = x[j-k] h[k] + y, fused in the wide bodies), and the last n mod 4
// outputs take every tap that way, so each output is filtered by all m taps
// whatever m is. The bodies group the same terms differently, so their
// results differ in the last bits.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZConvolveAddFKernel = void(const float* x, float* y, int32_t n, const float* h, int32_t m);

extern ZKernel<ZConvolveAddFKernel> ConvolveAddF;

namespace kernels::generic {
ZConvolveAddFKernel ConvolveAddF;
}
namespace kernels::avx2 {
ZConvolveAddFKernel ConvolveAddF;
}
namespace kernels::avx512 {
ZConvolveAddFKernel ConvolveAddF;
}
