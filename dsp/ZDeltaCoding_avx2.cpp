#include "dsp/ZDeltaCoding.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

// Running sums of eight 32-bit lanes; the adds wrap as the scalar ones do.
__m256i PrefixSums(__m256i x) {
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
    // The low half's total into every lane of the high half.
    const __m256i low = _mm256_shuffle_epi32(_mm256_permute2x128_si256(x, x, 0x08), 0xFF);
    return _mm256_add_epi32(x, low);
}

__m256i Load8(const int32_t* p) {
    return _mm256_loadu_si256((const __m256i*)p);
}
__m256i Load8(const int16_t* p) {
    return _mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i*)p));
}

// A 16-bit running sum is the low 16 bits of the 32-bit one.
__m256i InWidth(__m256i sums, int32_t*) {
    return sums;
}
__m256i InWidth(__m256i sums, int16_t*) {
    return _mm256_srai_epi32(_mm256_slli_epi32(sums, 16), 16);
}

int32_t Wrapped(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a + (uint32_t)b);
}
int16_t Wrapped(int16_t a, int16_t b) {
    return (int16_t)(uint16_t)((uint32_t)(uint16_t)a + (uint32_t)(uint16_t)b);
}

template <class T> T DecodeToF(float* dst, const T* src, int32_t count, T start, float scale) {
    const __m256 vs = _mm256_set1_ps(scale);
    __m256i carry = _mm256_set1_epi32(start);
    T acc = start;
    int32_t i = 0;
    // The carry waits on one addition per step: the block's total is taken
    // from its own running sums, not from the outputs.
    for (; i + 8 <= count; i += 8) {
        const __m256i sums = PrefixSums(Load8(src + i));
        const __m256i values = InWidth(_mm256_add_epi32(sums, carry), (T*)nullptr);
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(values), vs));
        carry = _mm256_add_epi32(carry, _mm256_permutevar8x32_epi32(sums, _mm256_set1_epi32(7)));
    }
    if (i > 0) acc = (T)_mm256_cvtsi256_si32(InWidth(carry, (T*)nullptr));
    for (; i < count; ++i) {
        acc = Wrapped(acc, src[i]);
        dst[i] = (float)acc * scale;
    }
    return acc;
}

} // namespace

int16_t DeltaDecodeI16ToF(float* dst, const int16_t* src, int32_t count, int16_t start, float scale) {
    return DecodeToF(dst, src, count, start, scale);
}
int32_t DeltaDecodeI32ToF(float* dst, const int32_t* src, int32_t count, int32_t start, float scale) {
    return DecodeToF(dst, src, count, start, scale);
}

} // namespace kernels::avx2
