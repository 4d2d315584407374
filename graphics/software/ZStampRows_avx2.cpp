// The AVX2 bodies of the stamps' opaque blocks, ZStampRows.cpp's steps on
// eight pixels at once, and of the pairs of groups, a pair a step.

#include <immintrin.h>

#include "graphics/software/ZStampRowKernels.h"

namespace kernels::avx2 {

void FillRowsKeepingAlpha(uint32_t* out, int64_t stride, int32_t n, int32_t rows, uint32_t rgb) {
    if (n == stride && (int64_t)n * rows <= 0x7FFFFFFF) n *= rows, rows = 1;
    if (n < 8) {
        // A rounded outline's sides: a pixel or a few a row, many rows.
        for (int32_t r = 0; r < rows; ++r, out += stride)
            for (int32_t i = 0; i < n; ++i)
                out[i] = (out[i] & 0xFF000000u) | rgb;
        return;
    }
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u), colour = _mm256_set1_epi32((int)rgb);
    auto set = [&](__m256i d) { return _mm256_or_si256(_mm256_and_si256(d, alpha), colour); };
    auto load = [](const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    auto store = [](uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); };
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        // The last eight pixels are read before the steps change any of them
        // and stored last, as in the generic body.
        const __m256i last = set(load(out + n - 8));
        int32_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m256i a = set(load(out + i)), b = set(load(out + i + 8));
            store(out + i, a);
            store(out + i + 8, b);
        }
        if (i + 8 <= n) store(out + i, set(load(out + i)));
        store(out + n - 8, last);
    }
}

namespace {

struct Weights {
    __m256i lowMul, lowAdd, highMul, highAdd;
};

// Pair k's weights.
inline Weights Load(const ZPairMixWeights* weights, int32_t k) {
    const ZPairMixWeights& w = weights[k / 2];
    const int32_t lane = 16 * (k % 2);
    auto load = [&](const uint16_t* v) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(v + lane));
    };
    return {load(w.lowMul), load(w.lowAdd), load(w.highMul), load(w.highAdd)};
}

// The low and high bytes of each lane apart: no byte crosses a lane, so no
// step waits on the one shuffle port (the insert from memory does not).
inline __m256i Mix(__m256i d, const Weights& w) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i low = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), w.lowMul), w.lowAdd), 8);
    const __m256i high = _mm256_andnot_si256(
        lowBytes, _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), w.highMul), w.highAdd));
    return _mm256_or_si256(low, high);
}

inline void MixPair(uint32_t* a, uint32_t* b, const Weights& w) {
    const __m256i d =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
    const __m256i m = Mix(d, w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm256_castsi256_si128(m));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm256_extracti128_si256(m, 1));
}

// A lone group by the first half of the weights.
inline void MixOne(uint32_t* a, const Weights& w) {
    const __m256i m = Mix(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm256_castsi256_si128(m));
}

inline void Pairs(uint32_t* left, const int32_t* offsets, const ZPairMixWeights* weights, int32_t n) {
    int32_t i = 0;
    for (; i + 2 <= n; i += 2)
        MixPair(left + offsets[i], left + offsets[i + 1], Load(weights, i / 2));
    if (i < n) MixOne(left + offsets[i], Load(weights, i / 2));
}

inline void PairRows(uint32_t* left, int64_t stride, int32_t rows, const int32_t* dx,
                     const ZPairMixWeights* weights, int32_t n) {
    // Each group goes down its rows two at a time, its weights held.
    for (int32_t i = 0; i < n; ++i) {
        const Weights w = Load(weights, i);
        uint32_t* p = left + dx[i];
        int32_t y = 0;
        for (; y + 2 <= rows; y += 2, p += 2 * stride)
            MixPair(p, p + stride, w);
        if (y < rows) MixOne(p, w);
    }
}

} // namespace

#include "graphics/software/ZStampRowsBodies.inc"

} // namespace kernels::avx2
