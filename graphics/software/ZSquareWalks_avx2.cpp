// The AVX2 body of the floating line's walks inside the clip: a sample's
// place in one packed step, its four weights in one eight-lane vector and
// its four pixels mixed as one 16-lane vector, the top row in the low half.

#include <immintrin.h>

#include "graphics/software/ZSquareWalkKernels.h"

namespace kernels::avx2 {
namespace {

#include "graphics/software/ZSquareWalksWide.inc"

struct Square : SquareBase {
    using SquareBase::SquareBase;

    [[gnu::always_inline]] void Blend(uint32_t* top, uint32_t* below, __m128i parts) const {
        const __m128i e = Weights(parts);
        // The mix's weights, the pixel's (255 - e) in the low half and the
        // colour's e in the high half, 256 where e is 0 or 255 keeps the pixel
        // or takes the colour exactly.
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
        const __m256i p = Load(top, below);
        const __m256i mixed =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8);
        // The alpha lanes keep the pixel's.
        Store(top, below, _mm256_blend_epi16(mixed, p, 0x88));
    }
};

} // namespace

void AlphaBlendSquareWalks(uint32_t* pixels, int64_t width, const ZSquareWalks& walks, int32_t n,
                           uint32_t color) {
    WalkSquares(pixels, width, walks, n, Square(color));
}

} // namespace kernels::avx2
