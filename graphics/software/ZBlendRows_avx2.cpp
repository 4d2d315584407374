// The AVX2 bodies of the AlphaBlend rows: ZBlendRows.cpp's steps on eight
// pixels at once. Every unpack, shuffle and pack works within each 128-bit half, so
// each half holds four pixels exactly as the SSE2 body does.

#include <immintrin.h>

#include "graphics/software/ZBlendRowKernels.h"

namespace kernels::avx2 {
namespace {

inline __m256i Low(__m256i v) {
    return _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
}
inline __m256i High(__m256i v) {
    return _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}

inline __m256i EffectiveWide(__m256i source, __m256i k) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
    return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_add_epi16(a, _mm256_set1_epi16(1)), k), 8);
}

// p mixed towards c by e without testing for the ends: the weights
// (255 - e, e) become (256, 0) at e = 0 and (0, 256) at e = 255, which give
// p and c exactly, and the sum stays below 65536. The edges of pictures mix
// pixels of many alphas, where most groups hold an end.
inline __m256i MixExact(__m256i p, __m256i c, __m256i e) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i toC = _mm256_sub_epi16(e, _mm256_cmpeq_epi16(e, full));
    const __m256i toP =
        _mm256_sub_epi16(_mm256_sub_epi16(full, e), _mm256_cmpeq_epi16(e, _mm256_setzero_si256()));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, toP), _mm256_mullo_epi16(c, toC)), 8);
}

// Each pixel's alpha on its four lanes: its e under the constant alpha 255,
// as ((A + 1) * 255) >> 8 = A.
inline __m256i AlphaWide(__m256i source) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
}

inline __m256i KeepAlpha(__m256i mixed, __m256i destination) {
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
    return _mm256_or_si256(_mm256_andnot_si256(alpha, mixed), _mm256_and_si256(alpha, destination));
}

} // namespace

void AlphaBlendRow(uint32_t* out, const uint32_t* in, int32_t n, int32_t k) {
    if (n < 8) {
        kernels::generic::AlphaBlendRow(out, in, n, k);
        return;
    }
    const __m256i kv = _mm256_set1_epi16((short)k);
    const bool whole = k == 255;
    // Pictures are mostly of one alpha inside (drawn ones often 254): eight
    // pixels of the alpha in the row's middle share one weight, settled once,
    // and the alpha lane weighted 256 against 0 keeps the destination's.
    const uint32_t alphaBits = in[n / 2] & 0xFF000000u;
    const int32_t shared = (int32_t)((((alphaBits >> 24) + 1) * (uint32_t)k) >> 8);
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u), rowAlpha = _mm256_set1_epi32((int)alphaBits);
    const __m256i toDestination =
        _mm256_set1_epi64x((int64_t)(0x0100000000000000ull | (uint64_t)(255 - shared) * 0x100010001ull));
    const __m256i toSource = _mm256_set1_epi64x((int64_t)((uint64_t)shared * 0x100010001ull));
    auto blend = [&](int32_t at) __attribute__((always_inline)) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + at));
        if (shared > 0 &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), rowAlpha)) == -1) {
            // Opaque at full weight: the source's colour, as the mix gives it.
            if (shared == 255) return KeepAlpha(s, d);
            const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(Low(d), toDestination),
                                                _mm256_mullo_epi16(Low(s), toSource));
            const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(High(d), toDestination),
                                                _mm256_mullo_epi16(High(s), toSource));
            return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        }
        const __m256i sl = Low(s), sh = High(s);
        const __m256i el = whole ? AlphaWide(sl) : EffectiveWide(sl, kv);
        const __m256i eh = whole ? AlphaWide(sh) : EffectiveWide(sh, kv);
        return KeepAlpha(_mm256_packus_epi16(MixExact(Low(d), sl, el), MixExact(High(d), sh, eh)), d);
    };
    auto store = [&](int32_t at, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), v); };
    int32_t i = 0;
    // A source that overlaps the row at another place sees the steps' own
    // writes: it is read in their order, with the generic body's tail.
    if (in != out && in < out + n && out < in + n) {
        for (; i + 8 <= n; i += 8)
            store(i, blend(i));
        if (i < n) kernels::generic::AlphaBlendRow(out + i, in + i, n - i, k);
        return;
    }
    // Else the row ends with the eight pixels before its end, mixed before
    // the steps change any of them and stored last (as in the solid row).
    const __m256i last = blend(n - 8);
    for (; i + 8 <= n; i += 8)
        store(i, blend(i));
    store(n - 8, last);
}

void AlphaBlendRows(uint32_t* out, int64_t stride, const uint32_t* in, int64_t inStride, int32_t n,
                    int32_t rows, int32_t k) {
    for (int32_t y = 0; y < rows; ++y, out += stride, in += inStride)
        AlphaBlendRow(out, in, n, k);
}

namespace {

// A row of one colour's mix, its constants made once for the rows it mixes.
struct SolidMix {
    explicit SolidMix(uint32_t color)
        : e((int32_t)(color >> 24)), c(_mm256_set1_epi32((int)color)),
          // The alpha lane is weighted 256 with nothing added, so the mix
          // gives the destination's alpha back and no mask has to put it back.
          ce(_mm256_mullo_epi16(Low(_mm256_set1_epi32((int)(color & 0x00FFFFFFu))),
                                _mm256_set1_epi16((short)e))),
          inverse(
              _mm256_set1_epi64x((int64_t)(0x0100000000000000ull | (uint64_t)(255 - e) * 0x100010001ull))) {}

    __m256i Mix(__m256i p) const {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, inverse), ce), 8);
    }
    __m256i Blend(__m256i d) const {
        return e == 255 ? KeepAlpha(c, d) : _mm256_packus_epi16(Mix(Low(d)), Mix(High(d)));
    }
    void Row(uint32_t* out, int32_t n) const {
        auto load = [&](int32_t at) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + at));
        };
        auto store = [&](int32_t at, __m256i v) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), v);
        };
        // A row shorter than eight pixels under a mask.
        if (n < 8) {
            const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes);
            int* at = reinterpret_cast<int*>(out);
            _mm256_maskstore_epi32(at, mask, Blend(_mm256_maskload_epi32(at, mask)));
            return;
        }
        // A longer row ends with the eight pixels before its end, read before
        // the steps change any of them and stored last: the pixels it shares
        // with the last step get the same mix from the same destination.
        // Masked loads and stores cost far more than that here.
        const __m256i last = Blend(load(n - 8));
        for (int32_t i = 0; i + 8 <= n; i += 8)
            store(i, Blend(load(i)));
        store(n - 8, last);
    }

    // Row's pixels, its steps in address order: the eight before the end
    // are read with the last step, both before either is stored. A span
    // of a filled shape starts on lines not yet read, which are fetched in
    // the order they are walked.
    void RowInOrder(uint32_t* out, int32_t n) const {
        if (n < 16) {
            Row(out, n);
            return;
        }
        auto load = [&](int32_t at) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + at));
        };
        auto store = [&](int32_t at, __m256i v) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), v);
        };
        int32_t i = 0;
        for (; i + 16 <= n; i += 8)
            store(i, Blend(load(i)));
        const __m256i step = Blend(load(i)), last = Blend(load(n - 8));
        store(i, step);
        store(n - 8, last);
    }

    const int32_t e;
    const __m256i c, ce, inverse;
};

} // namespace

void AlphaBlendSolidRow(uint32_t* out, int32_t n, uint32_t color) {
    if ((color >> 24) == 0) return;
    SolidMix(color).Row(out, n);
}

void AlphaBlendSolidSpans(uint32_t* row, const int32_t* ends, int32_t count, uint32_t color) {
    if ((color >> 24) == 0) return;
    const SolidMix mix(color);
    for (int32_t i = 0; i < count; ++i)
        mix.RowInOrder(row + ends[2 * i], ends[2 * i + 1] - ends[2 * i] + 1);
}

void AlphaBlendSolidColumn(uint32_t* out, int64_t stride, int32_t n, int32_t rows, const uint32_t* colors) {
    // Each row as AlphaBlendSolidRow mixes it, without a call around it: a
    // narrow gradient is mostly that. A whole colour is stored as it is.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes);
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        const uint32_t color = colors[r];
        const int32_t e = (int32_t)(color >> 24);
        if (e == 0) continue;
        if (e < 255) {
            SolidMix(color).Row(out, n);
            continue;
        }
        const __m256i c = _mm256_set1_epi32((int)color);
        if (n < 8) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, c);
            continue;
        }
        for (int32_t i = 0; i + 8 <= n; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n - 8), c);
    }
}

} // namespace kernels::avx2
