// The AVX-512 body of the floating line's walks inside the clip: the AVX2
// body's steps, its mix weights spread to the square's sixteen lanes by one
// permutation that leaves the alpha lanes 0, so that the mix itself keeps
// the pixel's alpha, and the pixels a sample shares with the one before
// taken from that one's mix.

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
        const __m256i p = Pixels(top, below);
        last = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8);
        lastTop = top, held = true;
        Store(top, below, last);
    }

    // The square's pixels as Load gives them. Read back from the picture, a
    // pixel the sample before just wrote waits for that store (a load that
    // partly overlaps a store is not forwarded), which bounds the walks. So
    // the pixels the last square shares with this one (the same square, or
    // one a pixel right, up or down, or both) come from its mix, and only
    // the others from the picture.
    [[gnu::always_inline]] __m256i Pixels(uint32_t* top, uint32_t* below) const {
        if (!held) return Load(top, below);
        const int64_t width = below - top, d = top - lastTop;
        // Four bytes of each of two pixels, the first in 64-bit lane 0 and the
        // second in lane 2 of the 16-bit lanes.
        auto two = [](uint32_t a, uint32_t b) {
            return _mm256_cvtepu8_epi16(_mm_insert_epi32(_mm_cvtsi32_si128((int)a), (int)b, 2));
        };
        auto row = [](const uint32_t* at) {
            return _mm256_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
        };
        // Lanes 0 to 3 of the last square (top left, top right, bottom left,
        // bottom right), 4 to 7 of what was read.
        auto take = [&](__m256i fresh, int64_t a, int64_t b, int64_t c, int64_t e) {
            return _mm256_permutex2var_epi64(last, _mm256_setr_epi64x(a, b, c, e), fresh);
        };
        if (d == 0) return last;
        if (d == 1) return take(two(top[1], below[1]), 1, 4, 3, 6);
        if (d == width) return take(row(below), 2, 3, 4, 5);
        if (d == -width) return take(row(top), 4, 5, 0, 1);
        if (d == width + 1) {
            const __m128i read =
                _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)), (int)top[1], 2);
            return take(_mm256_cvtepu8_epi16(read), 3, 6, 4, 5);
        }
        if (d == 1 - width) {
            const __m128i read =
                _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), (int)below[1], 2);
            return take(_mm256_cvtepu8_epi16(read), 4, 5, 1, 6);
        }
        return Load(top, below);
    }

    // The last sample's square and its mix, in the lanes Load gives.
    mutable __m256i last = _mm256_setzero_si256();
    mutable uint32_t* lastTop = nullptr;
    mutable bool held = false;
};

} // namespace

void AlphaBlendSquareWalks(uint32_t* pixels, int64_t width, const ZSquareWalks& walks, int32_t n,
                           uint32_t color) {
    WalkSquares(pixels, width, walks, n, Square(color));
}

} // namespace kernels::TZ_AVX512_NAMESPACE
