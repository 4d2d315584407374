// The opaque blocks of the rounded stamps, four pixels a step with SSE2,
// and the small shapes' pairs of groups, a group a step.

#include <emmintrin.h>

#include <cstdint>

#include "graphics/software/ZStampRowKernels.h"

// Works on 32-bit pixels in memory in two ways: whole rows have their colour bytes replaced, and
// four-pixel groups are mixed towards a colour by multiply-and-add tables. MakePairMixWeights
// builds the pair tables from coverage and colour, and the pair, row and job bodies read them
// through MixGroup. The two place bodies take single-group entries instead and run several mixes
// on a group between one load and one store. The bodies keep no state between calls, so the caller
// owns pixels, offsets and weights. The macros at the ends tie each body to its kernel object.
void kernels::generic::FillRowsKeepingAlpha(uint32_t* out, int64_t stride, int32_t n, int32_t rows,
                                            uint32_t rgb) {
    // Rows that fill the bitmap's width are one row.
    if (n == stride && (int64_t)n * rows <= INT32_MAX) n *= rows, rows = 1;
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u), colour = _mm_set1_epi32((int)rgb);
    // The colour is ORed over the kept alpha, so rgb must come with a zero top byte or the pixel's
    // alpha would change.
    auto set = [&](__m128i d) { return _mm_or_si128(_mm_and_si128(d, alpha), colour); };
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        // Below four pixels, out + n - 4 would start before the row, so these rows go one pixel at
        // a time.
        if (n < 4) {
            for (int32_t i = 0; i < n; ++i)
                out[i] = (out[i] & 0xFF000000u) | rgb;
            continue;
        }
        // The last four pixels are read before the steps change any of them
        // and stored last: what they share with the last step is set alike.
        const __m128i last = set(load(out + n - 4));
        int32_t i = 0;
        // With n = 11 this takes pixels 0 to 7, the single step is skipped as 12 > 11, and the
        // last store covers 7 to 10.
        for (; i + 8 <= n; i += 8) {
            const __m128i a = set(load(out + i)), b = set(load(out + i + 4));
            store(out + i, a);
            store(out + i + 4, b);
        }
        if (i + 4 <= n) store(out + i, set(load(out + i)));
        store(out + n - 4, last);
    }
}

TZ_KERNEL_GENERIC_AVX2(FillRowsKeepingAlpha);

// For example, alpha 127 at coverage 255 gives e = (128 * 255) >> 8 = 127 and mul 128. A channel
// of 200 then adds 25400, so a pixel byte of 100 becomes (12800 + 25400) >> 8 = 149.
void MakePairMixWeights(const uint64_t* coverage, int32_t n, uint32_t color, ZPairMixWeights* weights) {
    const uint32_t a = (color >> 24) + 1;
    const uint32_t b = color & 0xFF, g = (color >> 8) & 0xFF, r = (color >> 16) & 0xFF;
    // The count is rounded up to even, so n = 3 also writes a fourth pair with mul 256 and add 0,
    // which leaves pixels as they are.
    for (int32_t i = 0; i < (n + 1) / 2 * 2; ++i) {
        ZPairMixWeights& w = weights[i / 2];
        const uint64_t pair = i < n ? coverage[i] : 0;
        for (int32_t k = 0; k < 8; ++k) {
            const uint32_t e = (a * (uint32_t)((pair >> (8 * k)) & 0xFF)) >> 8;
            // 256 at weight 0 keeps the byte exactly, where 255 would turn 100 into 99. Products
            // and sums stay at or below 65280, so they fit 16 bits.
            const uint16_t mul = (uint16_t)(e == 0 ? 256 : 255 - e);
            // At full weight (c * 256) >> 8 is c itself.
            auto add = [&](uint32_t c) { return (uint16_t)(c * e + (e == 255 ? c : 0)); };
            // Odd pairs start at lane 16, and each coverage byte serves two lanes: B with G, then
            // R with A. Pair 3, byte 5 lands in element 1, lanes 26 and 27.
            const int32_t lane = 16 * (i & 1) + 2 * k;
            w.lowMul[lane] = w.lowMul[lane + 1] = w.highMul[lane] = mul;
            w.lowAdd[lane] = add(b), w.lowAdd[lane + 1] = add(r);
            w.highAdd[lane] = add(g);
            // The pixel's alpha stays.
            w.highMul[lane + 1] = 256, w.highAdd[lane + 1] = 0;
        }
    }
}

namespace {

// A group mixed by the eight lanes of the weights from lane.
inline void MixGroup(uint32_t* p, const ZPairMixWeights& w, int32_t lane) {
    // The aligned load needs lane to be a multiple of 8; the pixels may start anywhere and are
    // loaded unaligned.
    auto load = [&](const uint16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v + lane)); };
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), load(w.lowMul)), load(w.lowAdd)), 8);
    // The high byte's result already sits in the upper half of its lane, so it is masked there
    // instead of shifted down and back.
    const __m128i high = _mm_andnot_si128(
        lowBytes, _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), load(w.highMul)), load(w.highAdd)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(low, high));
}

} // namespace

void kernels::generic::AlphaBlendGroupPairs(uint32_t* left, const int32_t* offsets,
                                            const ZPairMixWeights* weights, int32_t n) {
    // Group i is the (i % 4)th of element i / 4.
    for (int32_t i = 0; i < n; ++i)
        MixGroup(left + offsets[i], weights[i / 4], 8 * (i % 4));
}

// Both halves of a pair hold the same weights here, so only the first is read: group 3 uses
// element 1 from lane 16. Going down one group before the next is sound because groups do not
// overlap.
void kernels::generic::AlphaBlendGroupPairRows(uint32_t* left, int64_t stride, int32_t rows,
                                               const int32_t* dx, const ZPairMixWeights* weights, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t* p = left + dx[i];
        for (int32_t y = 0; y < rows; ++y, p += stride)
            MixGroup(p, weights[i / 2], 16 * (i % 2));
    }
}

void kernels::generic::AlphaBlendGroupJobs(const ZGroupJob* jobs, int32_t count, int64_t stride) {
    for (int32_t j = 0; j < count; ++j) {
        const ZGroupJob& job = jobs[j];
        // Rows of 0 marks scattered groups and leaves stride unused. Inside this namespace both
        // names mean the generic bodies, not the kernel objects.
        if (job.rows == 0)
            AlphaBlendGroupPairs(job.left, job.places, job.weights, job.n);
        else
            AlphaBlendGroupPairRows(job.left, stride, job.rows, job.places, job.weights, job.n);
    }
}

namespace {

// A group mixed by one entry of a pass's table.
inline __m128i MixByEntry(__m128i d, const ZGroupMixWeights& w) {
    // Takes and returns the pixels by value, so a chain of mixes stays in a register.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    auto load = [](const uint16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), load(w.lowMul)), load(w.lowAdd)), 8);
    const __m128i high = _mm_andnot_si128(
        lowBytes, _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), load(w.highMul)), load(w.highAdd)));
    return _mm_or_si128(low, high);
}

} // namespace

void kernels::generic::AlphaBlendGroupPlaces(uint32_t* base, const int32_t* places, int32_t n,
                                             const uint16_t* counts, const uint16_t* mixes,
                                             const ZGroupMixWeights* table) {
    // s has already advanced when mixes moves, hence counts[s - 1]. A set takes four indices a
    // step even when it holds fewer groups: with counts 2 and 1, the second set starts at mixes +
    // 8.
    for (int32_t s = 0; s * 4 < n; ++s, mixes += 4 * counts[s - 1]) {
        for (int32_t j = 0; j < 4 && 4 * s + j < n; ++j) {
            __m128i* const p = reinterpret_cast<__m128i*>(base + places[4 * s + j]);
            // The group is held here until its last step, so places must not overlap. Steps run in
            // order, since each mixes the result of the one before.
            __m128i d = _mm_loadu_si128(p);
            for (int32_t k = 0; k < counts[s]; ++k)
                d = MixByEntry(d, table[mixes[4 * k + j]]);
            _mm_storeu_si128(p, d);
        }
    }
}

void kernels::generic::AlphaBlendSharedGroupPlaces(uint32_t* base, const int32_t* places, int32_t n,
                                                   const uint16_t* counts, const uint16_t* mixes,
                                                   const ZGroupMixWeights* table) {
    // One index a step serves the whole set, so counts of 2 and 1 put the second set at mixes + 2,
    // not + 8.
    for (int32_t s = 0; s * 4 < n; ++s, mixes += counts[s - 1]) {
        for (int32_t j = 0; j < 4 && 4 * s + j < n; ++j) {
            __m128i* const p = reinterpret_cast<__m128i*>(base + places[4 * s + j]);
            __m128i d = _mm_loadu_si128(p);
            for (int32_t k = 0; k < counts[s]; ++k)
                d = MixByEntry(d, table[mixes[k]]);
            _mm_storeu_si128(p, d);
        }
    }
}

// The null takes the place of an AVX2 body, which the header does not declare for the place
// kernels.
TZ_KERNEL_DEFINE(AlphaBlendGroupPlaces, kernels::generic::AlphaBlendGroupPlaces, nullptr,
                 kernels::avx512::AlphaBlendGroupPlaces);
TZ_KERNEL_DEFINE(AlphaBlendSharedGroupPlaces, kernels::generic::AlphaBlendSharedGroupPlaces, nullptr,
                 kernels::avx512::AlphaBlendSharedGroupPlaces);
TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendGroupPairs);
TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendGroupPairRows);
TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendGroupJobs);
