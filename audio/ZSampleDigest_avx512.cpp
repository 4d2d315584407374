// The AVX-512 bodies of the samples' MD5. The state stays in the lowest lane
// of four 128-bit registers; each round function is one ternary-logic
// instruction over (d, c, b), the register it overwrites being a copy of d
// made before b is known, so a step waits on b for four operations (the
// function, the sum, the rotation, the last sum) instead of five. The
// message words plus each step's constant are laid out for the four rounds
// eight at a time. Only what the emulation layer of the tests offers is
// used.

#include "audio/ZSampleDigestBodies.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// The four functions as truth tables over (d, c, b).
constexpr int kF = 0xD8; // (b & c) | (~b & d)
constexpr int kG = 0xAC; // (b & d) | (c & ~d)
constexpr int kH = 0x96; // b ^ c ^ d
constexpr int kI = 0x63; // c ^ (b | ~d)

alignas(64) const uint32_t kSines[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u};

// The message words the last three rounds take, in their order, eight at a
// time.
alignas(32) const uint32_t kOrder[48] = {1, 6, 11, 0,  5,  10, 15, 4,  9,  14, 3, 8,  13, 2,  7,  12,
                                         5, 8, 11, 14, 1,  4,  7,  10, 13, 0,  3, 6,  9,  12, 15, 2,
                                         0, 7, 14, 5,  12, 3,  10, 1,  8,  15, 6, 13, 4,  11, 2,  9};

inline __m256i Sines(int at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kSines + at));
}

inline __m256i Order(int k) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kOrder + 8 * k));
}

struct Md5State {
    __m128i a, b, c, d;
};

// Keeps a sum apart from the next one: the compiler would otherwise add the
// function to the step's old word first and the message word after it, which
// puts a second sum after the function on the chain.
inline void Settle([[maybe_unused]] __m128i& v) {
#if !defined(TZ_KERNEL_AVX512_EMULATION)
    __asm__("" : "+v"(v));
#endif
}

// Makes the laid-out words be read back from memory one at a time: kept in
// registers, each step would take its word out of a vector with shuffles.
inline void Publish([[maybe_unused]] const uint32_t* w) {
#if !defined(TZ_KERNEL_AVX512_EMULATION)
    __asm__ volatile("" : : "r"(w) : "memory");
#endif
}

#include "audio/ZSampleDigestFloats.inc"

#define TZ_INLINE inline __attribute__((always_inline))

template <int Function, int Shift>
TZ_INLINE void Step(__m128i& a, __m128i b, __m128i c, __m128i d, const uint32_t* w) {
    a = _mm_add_epi32(a, _mm_loadu_si32(w));
    Settle(a);
    a = _mm_add_epi32(a, _mm_ternarylogic_epi32(d, c, b, Function));
    a = _mm_add_epi32(_mm_rol_epi32(a, Shift), b);
}

template <int Function, int S0, int S1, int S2, int S3>
TZ_INLINE void Round(__m128i& a, __m128i& b, __m128i& c, __m128i& d, const uint32_t* w) {
    Step<Function, S0>(a, b, c, d, w);
    Step<Function, S1>(d, a, b, c, w + 1);
    Step<Function, S2>(c, d, a, b, w + 2);
    Step<Function, S3>(b, c, d, a, w + 3);
    Step<Function, S0>(a, b, c, d, w + 4);
    Step<Function, S1>(d, a, b, c, w + 5);
    Step<Function, S2>(c, d, a, b, w + 6);
    Step<Function, S3>(b, c, d, a, w + 7);
    Step<Function, S0>(a, b, c, d, w + 8);
    Step<Function, S1>(d, a, b, c, w + 9);
    Step<Function, S2>(c, d, a, b, w + 10);
    Step<Function, S3>(b, c, d, a, w + 11);
    Step<Function, S0>(a, b, c, d, w + 12);
    Step<Function, S1>(d, a, b, c, w + 13);
    Step<Function, S2>(c, d, a, b, w + 14);
    Step<Function, S3>(b, c, d, a, w + 15);
}

// One block of sixteen message words, in two halves: 256-bit registers keep
// the processor at the clock its decoder runs at, which 512-bit ones lower.
TZ_INLINE Md5State Digest(Md5State s, __m256i low, __m256i high) {
    alignas(32) uint32_t w[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), _mm256_add_epi32(low, Sines(0)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(w + 8), _mm256_add_epi32(high, Sines(8)));
    for (int k = 0; k < 6; ++k)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(w + 16 + 8 * k),
            _mm256_add_epi32(_mm256_permutex2var_epi32(low, Order(k), high), Sines(16 + 8 * k)));
    Publish(w);
    __m128i a = s.a, b = s.b, c = s.c, d = s.d;
    Round<kF, 7, 12, 17, 22>(a, b, c, d, w);
    Round<kG, 5, 9, 14, 20>(a, b, c, d, w + 16);
    Round<kH, 4, 11, 16, 23>(a, b, c, d, w + 32);
    Round<kI, 6, 10, 15, 21>(a, b, c, d, w + 48);
    return {_mm_add_epi32(a, s.a), _mm_add_epi32(b, s.b), _mm_add_epi32(c, s.c), _mm_add_epi32(d, s.d)};
}

#undef TZ_INLINE

Md5State Load(const uint32_t* state) {
    return {_mm_cvtsi32_si128((int)state[0]), _mm_cvtsi32_si128((int)state[1]),
            _mm_cvtsi32_si128((int)state[2]), _mm_cvtsi32_si128((int)state[3])};
}

void Store(const Md5State& s, uint32_t* state) {
    state[0] = (uint32_t)_mm_cvtsi128_si32(s.a);
    state[1] = (uint32_t)_mm_cvtsi128_si32(s.b);
    state[2] = (uint32_t)_mm_cvtsi128_si32(s.c);
    state[3] = (uint32_t)_mm_cvtsi128_si32(s.d);
}

} // namespace

void Md5Blocks(uint32_t* state, const uint8_t* blocks, int64_t count) {
    Md5State s = Load(state);
    for (int64_t i = 0; i < count; ++i)
        s = Digest(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks + 64 * i)),
                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks + 64 * i + 32)));
    Store(s, state);
}

void Md5Stereo16Blocks(uint32_t* state, const int32_t* left, const int32_t* right, int64_t count,
                       int32_t shift, float* leftOut, float* rightOut) {
    Md5State s = Load(state);
    // Each word's halves: the low 16 bits of a left sample, then of a right one.
    const __m256i pairs =
        _mm256_setr_epi32(0x100000, 0x120002, 0x140004, 0x160006, 0x180008, 0x1A000A, 0x1C000C, 0x1E000E);
    const __m128i by = _mm_cvtsi32_si128(shift);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = 16 * i;
        const SamplePairs16 p = ConvertPairs16(left + at, right + at, by, leftOut + at, rightOut + at);
        s = Digest(s, _mm256_permutex2var_epi16(p.left0, pairs, p.right0),
                   _mm256_permutex2var_epi16(p.left1, pairs, p.right1));
    }
    Store(s, state);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
