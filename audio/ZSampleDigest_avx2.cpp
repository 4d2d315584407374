// The samples' MD5 with its chain in general registers, built with the AVX2
// set's BMI (and-not, rotations into another register): where a vector
// rotation takes two cycles, as on the AMD processors with AVX-512, a step
// here waits on b for four or five one-cycle operations against the vector
// body's five or more. The floats and the packed words are made in vector
// registers beside the chain.

#include <immintrin.h>

#include <cstring>

#include "audio/ZSampleDigestBodies.h"

namespace kernels::avx2 {
namespace {

#include "audio/ZSampleDigestFloats.inc"

inline uint32_t Rotl(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

#include "io/ZMD5StepForms.inc"

inline __attribute__((always_inline)) void Digest(uint32_t* state, const uint32_t* x) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
#include "io/ZMD5Steps.inc"
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP_F
#undef MD5_STEP_G
#undef MD5_STEP_H
#undef MD5_STEP_I

} // namespace

void Md5Blocks(uint32_t* state, const uint8_t* blocks, int64_t count) {
    uint32_t s[4] = {state[0], state[1], state[2], state[3]};
    for (int64_t i = 0; i < count; ++i) {
        uint32_t x[16];
        std::memcpy(x, blocks + 64 * i, 64); // x86-64 is little-endian
        Digest(s, x);
    }
    std::memcpy(state, s, sizeof s);
}

void Md5Stereo16Blocks(uint32_t* state, const int32_t* left, const int32_t* right, int64_t count,
                       int32_t shift, float* leftOut, float* rightOut) {
    uint32_t s[4] = {state[0], state[1], state[2], state[3]};
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m128i by = _mm_cvtsi32_si128(shift);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = 16 * i;
        const SamplePairs16 p = ConvertPairs16(left + at, right + at, by, leftOut + at, rightOut + at);
        // Each word: the left sample's low 16 bits, then the right one's.
        alignas(32) uint32_t x[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(x),
                           _mm256_or_si256(_mm256_and_si256(p.left0, low), _mm256_slli_epi32(p.right0, 16)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(x + 8),
                           _mm256_or_si256(_mm256_and_si256(p.left1, low), _mm256_slli_epi32(p.right1, 16)));
        Digest(s, x);
    }
    std::memcpy(state, s, sizeof s);
}

} // namespace kernels::avx2
