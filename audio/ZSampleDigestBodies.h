#pragma once
// The wide bodies of ZSampleDigest, apart from its header: their unit may
// include nothing with inline functions of external linkage (see dsp/ZKernel.h).

#include <cstdint>

// The wide bodies: count 64-byte blocks from bytes; or count blocks of 16
// sample pairs whose bytes are each left sample's low 16 bits then the right
// one's, little-endian, each sample also stored as a float (shifted left by
// shift in 32 bits, times 2^-31). state is MD5's four words.
using ZMd5BlocksBody = void(uint32_t* state, const uint8_t* blocks, int64_t count);
using ZMd5Stereo16BlocksBody = void(uint32_t* state, const int32_t* left, const int32_t* right, int64_t count,
                                    int32_t shift, float* leftOut, float* rightOut);

namespace kernels::avx512 {
ZMd5BlocksBody Md5Blocks;
ZMd5Stereo16BlocksBody Md5Stereo16Blocks;
} // namespace kernels::avx512

namespace kernels::avx2 {
ZMd5BlocksBody Md5Blocks;
ZMd5Stereo16BlocksBody Md5Stereo16Blocks;
} // namespace kernels::avx2
