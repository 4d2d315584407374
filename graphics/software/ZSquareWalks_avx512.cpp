// The AVX-512 body of the floating line's walks inside the clip: the AVX2
// body's steps, its mix weights spread to the square's sixteen lanes by one
// permutation that leaves the alpha lanes 0, so that the mix itself keeps
// the pixel's alpha.

#include "dsp/ZKernelAvx512.h"
#include "graphics/software/ZSquareWalkKernels.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

struct Square {
    explicit Square(uint32_t color)
        : c(_mm256_cvtepu8_epi16(_mm_set1_epi32((int)color))), a(_mm_set1_epi16((short)((color >> 24) + 1))) {
    }

    // fx in the low byte of parts' lane 0, fy in that of lane 1, as
    // (int32_t)(fraction * 255).
    [[gnu::always_inline]] void Blend(uint32_t* top, uint32_t* below, __m128i parts) const {
        // The weights across and down as the AVX2 body makes them, the
        // coverage of top[0], top[1], below[0], below[1] in lanes 0 to 3.
        const __m128i spread =
            _mm_shuffle_epi8(parts, _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, -1, 4, -1, 4, -1, 4, -1, 4));
        const __m128i weights =
            _mm_add_epi16(_mm_xor_si128(spread, _mm_setr_epi16(-1, 0, -1, 0, -256, -256, 0, 0)),
                          _mm_setr_epi16(257, 1, 257, 1, 0, 0, 0, 0));
        const __m128i coverage =
            _mm_mulhi_epu16(_mm_shuffle_epi32(weights, 0x44), _mm_shuffle_epi32(weights, 0xEE));
        const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(coverage, a), 8);
        // Each pixel's e on its B, G and R lanes, 0 on its alpha lane; the
        // weights (255 - e, e) become (256, 0) at e 0 and (0, 256) at e 255.
        const __m256i spreadE = _mm256_maskz_permutexvar_epi16(
            (__mmask16)0x7777, _mm256_setr_epi16(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
            _mm256_zextsi128_si256(e));
        const __m256i full = _mm256_set1_epi16(255);
        const __m256i toC = _mm256_sub_epi16(spreadE, _mm256_cmpeq_epi16(spreadE, full));
        const __m256i toP = _mm256_sub_epi16(_mm256_sub_epi16(full, spreadE),
                                             _mm256_cmpeq_epi16(spreadE, _mm256_setzero_si256()));
        const __m128i pixels = _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top))),
                         reinterpret_cast<const double*>(below)));
        const __m256i p = _mm256_cvtepu8_epi16(pixels);
        const __m256i mixed =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8);
        const __m256i out = _mm256_packus_epi16(mixed, mixed);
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

} // namespace kernels::TZ_AVX512_NAMESPACE
