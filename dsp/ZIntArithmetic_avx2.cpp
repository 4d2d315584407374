#include "dsp/ZIntArithmetic.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZWrapping.h"

namespace kernels::avx2 {
namespace {

__m256i Product(__m256i a, __m256i b, int32_t*) {
    return _mm256_mullo_epi32(a, b);
}
// The low 64 bits of each product a b from 32-bit halves, b also given with
// the halves of each 64-bit lane swapped: one 32-bit multiplication gives
// both cross products (a_lo b_hi in the low half, a_hi b_lo in the high one),
// which are moved up and added to a_lo b_lo.
__m256i Product(__m256i a, __m256i b, __m256i bSwapped) {
    const __m256i cross = _mm256_mullo_epi32(a, bSwapped);
    const __m256i high = _mm256_add_epi64(_mm256_slli_epi64(cross, 32),
                                          _mm256_and_si256(cross, _mm256_set1_epi64x(-(int64_t(1) << 32))));
    return _mm256_add_epi64(_mm256_mul_epu32(a, b), high);
}
__m256i Sum(__m256i a, __m256i b, int32_t*) {
    return _mm256_add_epi32(a, b);
}
__m256i Sum(__m256i a, __m256i b, int64_t*) {
    return _mm256_add_epi64(a, b);
}
__m256i Broadcast(int32_t v) {
    return _mm256_set1_epi32(v);
}
__m256i Broadcast(int64_t v) {
    return _mm256_set1_epi64x(v);
}

// The control values of the lanes from k where a block is shorter than a
// vector (shift s below log2 of the lanes): the values the vector spans
// loaded (and spread), nothing read past them.
__m256i Spread(const int32_t* control, int32_t k, uint32_t s) {
    const int32_t* c = control + ((uint32_t)k >> s);
    if (s == 0) return _mm256_loadu_si256((const __m256i*)c);
    if (s == 1) {
        const __m256i v = _mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)c));
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    }
    const __m256i v = _mm256_castsi128_si256(_mm_loadl_epi64((const __m128i*)c)); // s == 2
    return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
}
// The 64-bit control values of the lanes from k, and the same with the
// halves of each value swapped.
void SpreadWithSwapped(const int64_t* control, int32_t k, uint32_t s, __m256i& c, __m256i& swapped) {
    if (s == 0) {
        c = _mm256_loadu_si256((const __m256i*)(control + k));
        swapped = _mm256_shuffle_epi32(c, 0xB1);
        return;
    }
    const __m256i v = _mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)(control + ((uint32_t)k >> s))));
    c = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3));
    swapped = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(1, 0, 1, 0, 3, 2, 3, 2));
}

template <bool Add, class T>
void ControlBody(T* dst, const T* src, const T* control, int32_t count, uint32_t shift) {
    constexpr int32_t L = 32 / sizeof(T);
    const uint32_t s = shift & 31;
    // Vectors start at multiples of L: with blocks of L or more elements each
    // lies in one block.
    const bool wholeBlocks = (int64_t(1) << s) >= L;
    int32_t i = 0;
    for (; i + L <= count; i += L) {
        const __m256i x = _mm256_loadu_si256((const __m256i*)(src + i));
        __m256i p;
        if constexpr (sizeof(T) == 8) {
            __m256i c, swapped;
            if (wholeBlocks) {
                c = Broadcast(control[(uint32_t)i >> s]);
                swapped = _mm256_shuffle_epi32(c, 0xB1);
            } else {
                SpreadWithSwapped(control, i, s, c, swapped);
            }
            p = Product(x, c, swapped);
        } else {
            p = Product(wholeBlocks ? Broadcast(control[(uint32_t)i >> s]) : Spread(control, i, s), x,
                        (T*)nullptr);
        }
        if constexpr (Add) p = Sum(_mm256_loadu_si256((const __m256i*)(dst + i)), p, (T*)nullptr);
        _mm256_storeu_si256((__m256i*)(dst + i), p);
    }
    for (; i < count; ++i) {
        const T p = WrapMul(control[(uint32_t)i >> s], src[i]);
        dst[i] = Add ? WrapAdd(dst[i], p) : p;
    }
}

} // namespace

void MultiplyByControlI32(int32_t* dst, const int32_t* src, const int32_t* control, int32_t count,
                          uint32_t shift) {
    ControlBody<false>(dst, src, control, count, shift);
}
void MultiplyByControlI64(int64_t* dst, const int64_t* src, const int64_t* control, int32_t count,
                          uint32_t shift) {
    ControlBody<false>(dst, src, control, count, shift);
}
void AddMultiplyByControlI32(int32_t* dst, const int32_t* src, const int32_t* control, int32_t count,
                             uint32_t shift) {
    ControlBody<true>(dst, src, control, count, shift);
}
void AddMultiplyByControlI64(int64_t* dst, const int64_t* src, const int64_t* control, int32_t count,
                             uint32_t shift) {
    ControlBody<true>(dst, src, control, count, shift);
}

} // namespace kernels::avx2
