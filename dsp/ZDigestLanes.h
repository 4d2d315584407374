#pragma once
// Digests of independent byte runs side by side, one run a lane: blocks of a
// download are checked several at a time on one thread, since one MD5 is a
// single serial chain that leaves a processor's vector units idle.
//
//   MD5Lanes (states, data, lanes, chunks)
//       advances `lanes` MD5 states, lane l's words A, B, C, D at
//       states[4 * l .. 4 * l + 3], each over `chunks` 64-byte chunks read
//       from data[l]: the transform alone, no padding and no bit count (so
//       io/ZHashStream.h's ZMD5Stream goes on with Resume). lanes 1 to
//       kMD5MaxLanes; the runs may overlap, states must not.
//
// Every body gives ZMD5Stream's transform's states bit for bit (additions and
// rotations of 32-bit words). The generic body digests the lanes one after
// another through ZMD5Stream; the AVX2 body eight lanes at a time, the
// AVX-512 body sixteen (their message words loaded and transposed),
// a group of fewer lanes filled with copies of its first lane whose states
// are dropped. A group of sixteen costs about one and a half lanes of the
// generic body, so one lane alone is better left to it.

#include <cstdint>

#include "dsp/ZKernel.h"

constexpr int32_t kMD5MaxLanes = 16;

using ZMD5LanesKernel = void(uint32_t* states, const uint8_t* const* data, int32_t lanes, int64_t chunks);

extern ZKernel<ZMD5LanesKernel> MD5Lanes;

namespace kernels::generic {
ZMD5LanesKernel MD5Lanes;
}
namespace kernels::avx2 {
ZMD5LanesKernel MD5Lanes;
}
namespace kernels::avx512 {
ZMD5LanesKernel MD5Lanes;
}
