// The AVX-512 bodies of the small shapes' groups: four groups a step, two
// pairs of a shape or four rows of a group under its held weights, the
// AVX2 body's mix with the alpha lanes' high multiply masked off and its
// last two steps in one. Only what the emulation layer of the tests offers
// is used.

#include "dsp/ZKernelAvx512.h"
#include "graphics/software/ZStampRowKernels.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// The B and G lanes of every pixel; on the R and A lanes the high byte is
// the alpha, whose multiplier is 256 and add 0, so it is kept as it is.
constexpr __mmask32 kBlueGreenLanes = 0x55555555u;

// Whole-register masks: the plain forms trip false uninitialised warnings.
constexpr __mmask8 kAll8 = 0xFF;

struct Weights {
    __m512i lowMul, lowAdd, highAdd;
};

inline __m256i Load256(const uint16_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

// Two pairs' weights, groups 0 and 1 of a step by the first and 2 and 3 by
// the second: an element's tables as they lie.
inline Weights Four(const ZPairMixWeights& w) {
    auto load = [](const uint16_t* v) { return _mm512_load_si512(reinterpret_cast<const void*>(v)); };
    return {load(w.lowMul), load(w.lowAdd), load(w.highAdd)};
}

// Pair i's weights (both halves group i's) for all four groups of a step.
inline Weights Held(const ZPairMixWeights* weights, int32_t i) {
    const ZPairMixWeights& w = weights[i / 2];
    const int32_t lane = 16 * (i % 2);
    return {_mm512_maskz_broadcast_i64x4(kAll8, Load256(w.lowMul + lane)),
            _mm512_maskz_broadcast_i64x4(kAll8, Load256(w.lowAdd + lane)),
            _mm512_maskz_broadcast_i64x4(kAll8, Load256(w.highAdd + lane))};
}

inline __m512i Mix(__m512i d, const Weights& w) {
    const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
    const __m512i low = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(d, lowBytes), w.lowMul), w.lowAdd), 8);
    const __m512i high = _mm512_add_epi16(
        _mm512_mask_mullo_epi16(d, kBlueGreenLanes, _mm512_srli_epi16(d, 8), w.lowMul), w.highAdd);
    // low | (high & ~lowBytes)
    return _mm512_ternarylogic_epi32(low, high, lowBytes, 0xF4);
}

inline __m128i Load128(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store128(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Two groups as the halves of 256 bits, and back: the insert from memory
// and the extract to memory take no shuffle port, where each 128-bit insert
// into or extract from 512 bits takes one.
inline __m256i LoadTwo(const uint32_t* a, const uint32_t* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(a)), Load128(b), 1);
}
inline void StoreTwo(uint32_t* a, uint32_t* b, __m256i v) {
    Store128(a, _mm256_castsi256_si128(v));
    Store128(b, _mm256_extracti128_si256(v, 1));
}

// The first count (1 to 4) groups of a step mixed, each read and stored as
// its 16 bytes alone; the other lanes are neither read nor stored. The two
// halves of 512 bits meet in one insert and part in one extract.
template <int kCount> inline void Step(uint32_t* const (&p)[4], const Weights& w) {
    __m512i d;
    if constexpr (kCount == 1)
        d = _mm512_castsi128_si512(Load128(p[0]));
    else if constexpr (kCount == 2)
        d = _mm512_castsi256_si512(LoadTwo(p[0], p[1]));
    else
        d = _mm512_maskz_inserti64x4(
            kAll8, _mm512_castsi256_si512(LoadTwo(p[0], p[1])),
            kCount == 3 ? _mm256_castsi128_si256(Load128(p[2])) : LoadTwo(p[2], p[3]), 1);
    const __m512i m = Mix(d, w);
    const __m256i low = _mm512_maskz_extracti64x4_epi64(kAll8, m, 0);
    if constexpr (kCount == 1)
        Store128(p[0], _mm256_castsi256_si128(low));
    else
        StoreTwo(p[0], p[1], low);
    if constexpr (kCount > 2) {
        const __m256i high = _mm512_maskz_extracti64x4_epi64(kAll8, m, 1);
        if constexpr (kCount == 3)
            Store128(p[2], _mm256_castsi256_si128(high));
        else
            StoreTwo(p[2], p[3], high);
    }
}

__attribute__((always_inline)) inline void Pairs(uint32_t* left, const int32_t* offsets,
                                                 const ZPairMixWeights* weights, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4, ++weights) {
        uint32_t* const p[4] = {left + offsets[i], left + offsets[i + 1], left + offsets[i + 2],
                                left + offsets[i + 3]};
        Step<4>(p, Four(*weights));
    }
    // An odd last group takes the first half of its pair's weights.
    switch (n - i) {
    case 1: {
        uint32_t* const p[4] = {left + offsets[i]};
        Step<1>(p, Four(*weights));
        break;
    }
    case 2: {
        uint32_t* const p[4] = {left + offsets[i], left + offsets[i + 1]};
        Step<2>(p, Four(*weights));
        break;
    }
    case 3: {
        uint32_t* const p[4] = {left + offsets[i], left + offsets[i + 1], left + offsets[i + 2]};
        Step<3>(p, Four(*weights));
        break;
    }
    default:
        break;
    }
}

__attribute__((always_inline)) inline void PairRows(uint32_t* left, int64_t stride, int32_t rows,
                                                    const int32_t* dx, const ZPairMixWeights* weights,
                                                    int32_t n) {
    // Each group goes down its rows four at a time, its weights held.
    for (int32_t i = 0; i < n; ++i) {
        const Weights w = Held(weights, i);
        uint32_t* p = left + dx[i];
        int32_t y = 0;
        for (; y + 4 <= rows; y += 4, p += 4 * stride) {
            uint32_t* const at[4] = {p, p + stride, p + 2 * stride, p + 3 * stride};
            Step<4>(at, w);
        }
        uint32_t* const at[4] = {p, p + stride, p + 2 * stride};
        switch (rows - y) {
        case 1:
            Step<1>(at, w);
            break;
        case 2:
            Step<2>(at, w);
            break;
        case 3:
            Step<3>(at, w);
            break;
        default:
            break;
        }
    }
}

// A place-by-place pass's groups mixed two to 256 bits, each half by its
// own step's weights (two 16-byte loads for each table), and a lone group
// in 128 bits.
inline __m256i LoadPair(const uint16_t* a, const uint16_t* b) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

inline __m256i MixBy(__m256i d, __m256i mul, __m256i lowAdd, __m256i highAdd) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i low = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), mul), lowAdd), 8);
    // The masked multiply as a masked move, which the emulation layer has.
    const __m256i high =
        _mm256_add_epi16(_mm256_mask_mov_epi16(d, (__mmask16)kBlueGreenLanes,
                                               _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), mul)),
                         highAdd);
    return _mm256_ternarylogic_epi32(low, high, lowBytes, 0xF4);
}

inline __m256i MixTwo(__m256i d, const ZGroupMixWeights& a, const ZGroupMixWeights& b) {
    return MixBy(d, LoadPair(a.lowMul, b.lowMul), LoadPair(a.lowAdd, b.lowAdd),
                 LoadPair(a.highAdd, b.highAdd));
}

// One entry's field in both halves: a load that takes no shuffle port.
inline __m256i LoadBoth(const uint16_t* v) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(v)));
}

inline __m128i MixOne(__m128i d, const ZGroupMixWeights& w) {
    auto load = [](const uint16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), mul = load(w.lowMul);
    const __m128i low =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), mul), load(w.lowAdd)), 8);
    const __m128i high = _mm_add_epi16(
        _mm_mask_mov_epi16(d, (__mmask8)kBlueGreenLanes, _mm_mullo_epi16(_mm_srli_epi16(d, 8), mul)),
        load(w.highAdd));
    return _mm_ternarylogic_epi32(low, high, lowBytes, 0xF4);
}

} // namespace

#include "graphics/software/ZStampRowsBodies.inc"

namespace {

// A pass's sets of four places, two to 256 bits: each group's own entry at
// every step, or with kShared one entry for the set's four.
template <bool kShared>
__attribute__((always_inline)) inline void PlaceSets(uint32_t* base, const int32_t* places, int32_t n,
                                                     const uint16_t* counts, const uint16_t* mixes,
                                                     const ZGroupMixWeights* table) {
    // The places lie apart: their lines are asked for some sets ahead, as
    // a set's chains fill the window that would reach them.
    constexpr int32_t kAhead = 4 * 8, kEntries = kShared ? 1 : 4;
    int32_t s = 0;
    for (; 4 * s + 4 <= n; ++s, places += 4) {
        if (4 * s + kAhead + 4 <= n)
            for (int32_t j = 0; j < 4; ++j)
                _mm_prefetch(reinterpret_cast<const char*>(base + places[kAhead + j]), _MM_HINT_T0);
        uint32_t* const p0 = base + places[0];
        uint32_t* const p1 = base + places[1];
        uint32_t* const p2 = base + places[2];
        uint32_t* const p3 = base + places[3];
        __m256i a = LoadTwo(p0, p1), b = LoadTwo(p2, p3);
        for (int32_t k = counts[s]; k > 0; --k, mixes += kEntries) {
            if constexpr (kShared) {
                const ZGroupMixWeights& w = table[mixes[0]];
                const __m256i mul = LoadBoth(w.lowMul), lowAdd = LoadBoth(w.lowAdd),
                              highAdd = LoadBoth(w.highAdd);
                a = MixBy(a, mul, lowAdd, highAdd);
                b = MixBy(b, mul, lowAdd, highAdd);
            } else {
                a = MixTwo(a, table[mixes[0]], table[mixes[1]]);
                b = MixTwo(b, table[mixes[2]], table[mixes[3]]);
            }
        }
        StoreTwo(p0, p1, a);
        StoreTwo(p2, p3, b);
    }
    for (int32_t j = 0; 4 * s + j < n; ++j) {
        uint32_t* const p = base + places[j];
        __m128i d = Load128(p);
        for (int32_t k = 0; k < counts[s]; ++k)
            d = MixOne(d, table[mixes[kEntries * k + (kShared ? 0 : j)]]);
        Store128(p, d);
    }
}

} // namespace

void AlphaBlendGroupPlaces(uint32_t* base, const int32_t* places, int32_t n, const uint16_t* counts,
                           const uint16_t* mixes, const ZGroupMixWeights* table) {
    PlaceSets<false>(base, places, n, counts, mixes, table);
}

void AlphaBlendSharedGroupPlaces(uint32_t* base, const int32_t* places, int32_t n, const uint16_t* counts,
                                 const uint16_t* mixes, const ZGroupMixWeights* table) {
    PlaceSets<true>(base, places, n, counts, mixes, table);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
