// The AVX-512 body of the floating line's walks inside the clip: the AVX2
// body's steps, its mix weights spread to the square's sixteen lanes by one
// permutation that leaves the alpha lanes 0, so that the mix itself keeps
// the pixel's alpha.

#include "dsp/ZKernelAvx512.h"
#include "graphics/software/ZSquareWalkKernels.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

#include "graphics/software/ZSquareWalksWide.inc"

struct Square : SquareBase {
    using SquareBase::SquareBase;

    [[gnu::always_inline]] void Blend(uint32_t* top, uint32_t* below, __m128i parts) const {
        const __m128i e = Weights(parts);
        // Each pixel's e on its B, G and R lanes, 0 on its alpha lane; the
        // weights (255 - e, e) become (256, 0) at e 0 and (0, 256) at e 255.
        const __m256i spreadE = _mm256_maskz_permutexvar_epi16(
            (__mmask16)0x7777, _mm256_setr_epi16(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
            _mm256_zextsi128_si256(e));
        const __m256i full = _mm256_set1_epi16(255);
        const __m256i toC = _mm256_sub_epi16(spreadE, _mm256_cmpeq_epi16(spreadE, full));
        const __m256i toP = _mm256_sub_epi16(_mm256_sub_epi16(full, spreadE),
                                             _mm256_cmpeq_epi16(spreadE, _mm256_setzero_si256()));
        const __m256i p = Load(top, below);
        Store(top, below,
              _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8));
    }
};

} // namespace

void AlphaBlendSquareWalks(uint32_t* pixels, int64_t width, const ZSquareWalks& walks, int32_t n,
                           uint32_t color) {
    WalkSquares(pixels, width, walks, n, Square(color));
}

} // namespace kernels::TZ_AVX512_NAMESPACE
