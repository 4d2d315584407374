// The AVX2 body of the floating line's walks inside the clip: a sample's
// place in one packed step, its four weights in one eight-lane vector and
// its four pixels mixed as one 16-lane vector, the top row in the low half.

#include <immintrin.h>

#include "graphics/software/ZSquareWalkKernels.h"

namespace kernels::avx2 {
namespace {

struct Square {
    explicit Square(uint32_t color)
        : c(_mm256_cvtepu8_epi16(_mm_set1_epi32((int)color))), a(_mm_set1_epi16((short)((color >> 24) + 1))) {
    }

    // fx in the low byte of parts' lane 0, fy in that of lane 1, as
    // (int32_t)(fraction * 255).
    [[gnu::always_inline]] void Blend(uint32_t* top, uint32_t* below, __m128i parts) const {
        // Lanes 0 to 3 the weights across (256 - fx, fx + 1, 256 - fx, fx + 1),
        // 4 to 7 those down shifted up a byte ((255 - fy) << 8 twice, fy << 8
        // twice): the product's high half is the coverage.
        const __m128i spread =
            _mm_shuffle_epi8(parts, _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, -1, 4, -1, 4, -1, 4, -1, 4));
        const __m128i weights =
            _mm_add_epi16(_mm_xor_si128(spread, _mm_setr_epi16(-1, 0, -1, 0, -256, -256, 0, 0)),
                          _mm_setr_epi16(257, 1, 257, 1, 0, 0, 0, 0));
        const __m128i coverage =
            _mm_mulhi_epu16(_mm_shuffle_epi32(weights, 0x44), _mm_shuffle_epi32(weights, 0xEE));
        // e = ((A + 1) * coverage) >> 8 in both halves; then the mix's
        // weights, the pixel's (255 - e) in the low half and the colour's e in
        // the high half, 256 where e is 0 or 255 keeps the pixel or takes the
        // colour exactly.
        const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(coverage, a), 8);
        const __m128i mix =
            _mm_sub_epi16(_mm_add_epi16(_mm_xor_si128(e, _mm_setr_epi16(-1, -1, -1, -1, 0, 0, 0, 0)),
                                        _mm_setr_epi16(256, 256, 256, 256, 0, 0, 0, 0)),
                          _mm_cmpeq_epi16(e, _mm_setr_epi16(0, 0, 0, 0, 255, 255, 255, 255)));
        const __m256i both = _mm256_broadcastsi128_si256(mix);
        const __m256i toP =
            _mm256_shuffle_epi8(both, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5,
                                                       4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7));
        const __m256i toC = _mm256_shuffle_epi8(
            both, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11, 12, 13, 12, 13, 12,
                                   13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15));
        const __m128i pixels = _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top))),
                         reinterpret_cast<const double*>(below)));
        const __m256i p = _mm256_cvtepu8_epi16(pixels);
        const __m256i mixed =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8);
        // The alpha lanes keep the pixel's.
        const __m256i kept = _mm256_blend_epi16(mixed, p, 0x88);
        const __m256i out = _mm256_packus_epi16(kept, kept);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(top), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(below), _mm256_extracti128_si256(out, 1));
    }

    __m256i c;
    __m128i a;
};

#include "graphics/software/ZSquareWalksWide.inc"

} // namespace

void AlphaBlendSquareWalks(uint32_t* pixels, int64_t width, const ZSquareWalks& walks, int32_t n,
                           uint32_t color) {
    WalkSquares(pixels, width, walks, n, Square(color));
}

} // namespace kernels::avx2
