// The AlphaBlend rows two pixels at a time in 16-bit lanes with SSE2 (which
// every x86-64 processor has). The mix (p * (255 - e) + c * e) >> 8 stays
// below 65536 in a lane, and the exact ends e = 0 and e = 255 are selected
// by masks, so each pixel gets exactly what BlendAlphaBlend gives it.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZBlendRowKernels.h"

namespace {

// Two pixels' B, G, R, A in 16-bit lanes.
inline __m128i Low(__m128i v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i High(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}

// p mixed towards c by e (each pixel's e on its four lanes), ends exact.
inline __m128i MixWide(__m128i p, __m128i c, __m128i e) {
    // p * (255 - e) + c * e = 255 * p + (c - p) * e lies in 0..65025, so
    // the lanes may wrap on the way: the sum modulo 65536 is the sum.
    const __m128i full = _mm_set1_epi16(255);
    const __m128i scaled = _mm_sub_epi16(_mm_slli_epi16(p, 8), p);
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(scaled, _mm_mullo_epi16(_mm_sub_epi16(c, p), e)), 8);
    const __m128i isFull = _mm_cmpeq_epi16(e, full), isZero = _mm_cmpeq_epi16(e, _mm_setzero_si128());
    const __m128i ends = _mm_or_si128(isFull, isZero);
    // Most groups of random alphas have no pixel at either end.
    if (_mm_movemask_epi8(ends) == 0) return mixed;
    const __m128i middle = _mm_andnot_si128(ends, mixed);
    return _mm_or_si128(middle, _mm_or_si128(_mm_and_si128(isFull, c), _mm_and_si128(isZero, p)));
}

// MixWide without the test for the ends: the weights (255 - e, e) become
// (256, 0) at e = 0 and (0, 256) at e = 255, which give p and c exactly, and
// the sum stays below 65536. Glyph masks hold both ends in most groups.
inline __m128i MixExact(__m128i p, __m128i c, __m128i e) {
    const __m128i full = _mm_set1_epi16(255);
    const __m128i toC = _mm_sub_epi16(e, _mm_cmpeq_epi16(e, full));
    const __m128i toP = _mm_sub_epi16(_mm_sub_epi16(full, e), _mm_cmpeq_epi16(e, _mm_setzero_si128()));
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, toP), _mm_mullo_epi16(c, toC)), 8);
}

// Each pixel's ((A + 1) * k) >> 8 on its four lanes.
inline __m128i EffectiveWide(__m128i source, __m128i k) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(a, _mm_set1_epi16(1)), k), 8);
}

// The destination's alpha bytes with the mixed colour bytes.
inline __m128i KeepAlpha(__m128i mixed, __m128i destination) {
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    return _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, destination));
}

inline __m128i Load(const ZColor* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(ZColor* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

} // namespace

void kernels::generic::AlphaBlendRow(uint32_t* outWords, const uint32_t* inWords, int32_t n, int32_t k) {
    auto* out = reinterpret_cast<ZColor*>(outWords);
    const auto* in = reinterpret_cast<const ZColor*>(inWords);
    const __m128i kv = _mm_set1_epi16((short)k);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(in + i), d = Load(out + i);
        const __m128i lo = MixWide(Low(d), Low(s), EffectiveWide(Low(s), kv));
        const __m128i hi = MixWide(High(d), High(s), EffectiveWide(High(s), kv));
        Store(out + i, KeepAlpha(_mm_packus_epi16(lo, hi), d));
    }
    // The last pixels (all of a sliver's) two channels in one word.
    for (; i < n; ++i)
        out[i].value = zblend::MixPixel(out[i].value, in[i].value, ((in[i].A() + 1) * (uint32_t)k) >> 8);
}

TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendRow);

void kernels::generic::AlphaBlendRows(uint32_t* out, int64_t stride, const uint32_t* in, int64_t inStride,
                                      int32_t n, int32_t rows, int32_t k) {
    for (int32_t y = 0; y < rows; ++y, out += stride, in += inStride)
        kernels::generic::AlphaBlendRow(out, in, n, k);
}

TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendRows);

void BlendRowAlphaBlend(ZColor* out, const ZColor* in, int32_t n, int32_t k) {
    static_assert(sizeof(ZColor) == 4);
    AlphaBlendRow(reinterpret_cast<uint32_t*>(out), reinterpret_cast<const uint32_t*>(in), n, k);
}

void BlendRowsAlphaBlend(ZColor* out, int64_t stride, const ZColor* in, int64_t inStride, int32_t n,
                         int32_t rows, int32_t k) {
    if (n <= 0 || rows <= 0) return;
    AlphaBlendRows(reinterpret_cast<uint32_t*>(out), stride, reinterpret_cast<const uint32_t*>(in), inStride,
                   n, rows, k);
}

void kernels::generic::AlphaBlendSolidRow(uint32_t* outWords, int32_t n, uint32_t colorWord) {
    auto* out = reinterpret_cast<ZColor*>(outWords);
    const ZColor color(colorWord);
    // One weight for the whole row: its ends are settled once, and c * e is
    // the same for every pixel.
    const int32_t e = color.A();
    if (e == 0) return;
    const __m128i c = _mm_set1_epi32((int)color.value);
    // The alpha lane is weighted 256 with nothing added, so the mix gives
    // the destination's alpha back and no mask has to put it back.
    const __m128i ce =
        _mm_mullo_epi16(Low(_mm_set1_epi32((int)(color.value & 0x00FFFFFFu))), _mm_set1_epi16((short)e));
    const __m128i inverse =
        _mm_set1_epi64x((int64_t)(0x0100000000000000ull | (uint64_t)(255 - e) * 0x100010001ull));
    auto mix = [&](__m128i p) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, inverse), ce), 8); };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = Load(out + i);
        Store(out + i, e == 255 ? KeepAlpha(c, d) : _mm_packus_epi16(mix(Low(d)), mix(High(d))));
    }
    for (; i < n; ++i)
        BlendAlphaBlend(out[i], color, e);
}

TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendSolidRow);

void kernels::generic::AlphaBlendSolidSpans(uint32_t* row, const int32_t* ends, int32_t count,
                                            uint32_t color) {
    for (int32_t i = 0; i < count; ++i)
        kernels::generic::AlphaBlendSolidRow(row + ends[2 * i], ends[2 * i + 1] - ends[2 * i] + 1, color);
}

TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendSolidSpans);

void kernels::generic::AlphaBlendSolidColumn(uint32_t* out, int64_t stride, int32_t n, int32_t rows,
                                             const uint32_t* colors) {
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        const uint32_t color = colors[r];
        if (color >> 24 == 255) {
            for (int32_t i = 0; i < n; ++i)
                out[i] = color;
        } else if (color >> 24 != 0) {
            kernels::generic::AlphaBlendSolidRow(out, n, color);
        }
    }
}

TZ_KERNEL_GENERIC_AVX2(AlphaBlendSolidColumn);

void BlendSolidRowAlphaBlend(ZColor* out, int32_t n, ZColor color) {
    if (color.A() == 0) return;
    AlphaBlendSolidRow(reinterpret_cast<uint32_t*>(out), n, color.value);
}

void BlendSolidSpansAlphaBlend(ZColor* row, const int32_t* ends, int32_t count, ZColor color) {
    if (color.A() == 0 || count <= 0) return;
    AlphaBlendSolidSpans(reinterpret_cast<uint32_t*>(row), ends, count, color.value);
}

namespace {

// Four pixels d mixed towards c under the coverage bytes of four (lane i in
// byte i): each pixel's ((A + 1) * C) >> 8, a = A + 1 on every lane.
template <__m128i (*Mix)(__m128i, __m128i, __m128i)>
inline __m128i MixFourCovered(__m128i d, uint32_t four, __m128i c, __m128i a) {
    const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(Low(_mm_cvtsi32_si128((int)four)), a), 8);
    const __m128i pairs = _mm_unpacklo_epi16(e, e);
    const __m128i lo = Mix(Low(d), c, _mm_unpacklo_epi32(pairs, pairs));
    const __m128i hi = Mix(High(d), c, _mm_unpackhi_epi32(pairs, pairs));
    return KeepAlpha(_mm_packus_epi16(lo, hi), d);
}

inline void MixFourCovered(ZColor* out, uint32_t four, __m128i c, __m128i a) {
    Store(out, MixFourCovered<MixWide>(Load(out), four, c, a));
}

// The first r (1 to 3) pixels at p, read and written pixel by pixel so that
// nothing past them is touched.
inline __m128i LoadFew(const ZColor* p, int32_t r) {
    if (r == 1) return _mm_cvtsi32_si128((int)p[0].value);
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return r == 2 ? two : _mm_unpacklo_epi64(two, _mm_cvtsi32_si128((int)p[2].value));
}
inline void StoreFew(ZColor* p, __m128i v, int32_t r) {
    if (r == 1) {
        p[0].value = (uint32_t)_mm_cvtsi128_si32(v);
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (r == 3) p[2].value = (uint32_t)_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v));
}

} // namespace

namespace {

// A mask row of n pixels: c the colour's channels in 16-bit lanes, a its
// alpha + 1 on every lane.
inline void MaskRow(ZColor* out, const uint8_t* coverage, int32_t n, __m128i c, __m128i a) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        if (four != 0) Store(out + i, MixFourCovered<MixExact>(Load(out + i), four, c, a));
    }
    // A glyph's row mostly ends in one to three pixels: one group as well.
    const int32_t r = n - i;
    if (r <= 0) return;
    uint32_t four = coverage[i];
    if (r > 1) four |= (uint32_t)coverage[i + 1] << 8;
    if (r > 2) four |= (uint32_t)coverage[i + 2] << 16;
    if (four != 0) StoreFew(out + i, MixFourCovered<MixExact>(LoadFew(out + i, r), four, c, a), r);
}

} // namespace

void BlendMaskRowAlphaBlend(ZColor* out, const uint8_t* coverage, int32_t n, ZColor color) {
    MaskRow(out, coverage, n, Low(_mm_set1_epi32((int)color.value)), _mm_set1_epi16((short)(color.A() + 1)));
}

void kernels::generic::AlphaBlendMaskRows(uint32_t* outWords, int64_t stride, const uint8_t* coverage,
                                          int64_t coverageStride, int32_t n, int32_t rows, uint32_t color) {
    auto* out = reinterpret_cast<ZColor*>(outWords);
    const __m128i c = Low(_mm_set1_epi32((int)color));
    const __m128i a = _mm_set1_epi16((short)((color >> 24) + 1));
    for (int32_t y = 0; y < rows; ++y, out += stride, coverage += coverageStride)
        MaskRow(out, coverage, n, c, a);
}

TZ_KERNEL_DEFINE(AlphaBlendMaskRows, kernels::generic::AlphaBlendMaskRows, nullptr,
                 kernels::avx512::AlphaBlendMaskRows);

void BlendMaskRowsAlphaBlend(ZColor* out, int64_t stride, const uint8_t* coverage, int64_t coverageStride,
                             int32_t n, int32_t rows, ZColor color) {
    AlphaBlendMaskRows(reinterpret_cast<uint32_t*>(out), stride, coverage, coverageStride, n, rows,
                       color.value);
}

void MakeMixWeights(const ZMaskChunk* chunks, int32_t n, ZColor color, ZMixWeights* weights) {
    const __m128i c = Low(_mm_set1_epi32((int)(color.value & 0x00FFFFFFu)));
    const __m128i a = _mm_set1_epi16((short)(color.A() + 1));
    const __m128i colourLanes = _mm_set1_epi64x(0x0000FFFFFFFFFFFFll), full = _mm_set1_epi16(255);
    // Alpha lanes at weight 0 keep the destination's alpha.
    auto half = [&](__m128i e, __m128i& mul, __m128i& add) {
        e = _mm_and_si128(e, colourLanes);
        const __m128i isZero = _mm_cmpeq_epi16(e, _mm_setzero_si128()), isFull = _mm_cmpeq_epi16(e, full);
        mul = _mm_sub_epi16(_mm_sub_epi16(full, e), isZero);
        add = _mm_add_epi16(_mm_mullo_epi16(c, e), _mm_and_si128(isFull, c));
    };
    for (int32_t i = 0; i < n; ++i) {
        const __m128i e =
            _mm_srli_epi16(_mm_mullo_epi16(Low(_mm_cvtsi32_si128((int)chunks[i].coverage)), a), 8);
        const __m128i pairs = _mm_unpacklo_epi16(e, e);
        __m128i mulLo, mulHi, addLo, addHi;
        half(_mm_unpacklo_epi32(pairs, pairs), mulLo, addLo);
        half(_mm_unpackhi_epi32(pairs, pairs), mulHi, addHi);
        auto* w = reinterpret_cast<__m128i*>(&weights[i]);
        _mm_store_si128(w, mulLo), _mm_store_si128(w + 1, mulHi);
        _mm_store_si128(w + 2, addLo), _mm_store_si128(w + 3, addHi);
    }
}

namespace {

inline void MixWeighted(ZColor* out, const ZMixWeights& weights) {
    const auto* w = reinterpret_cast<const __m128i*>(&weights);
    const __m128i d = Load(out);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Low(d), w[0]), w[2]), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(High(d), w[1]), w[3]), 8);
    Store(out, _mm_packus_epi16(lo, hi));
}

} // namespace

void BlendAlignedMaskAlphaBlend(ZColor* left, int64_t stride, int32_t rows, const ZAlignedMask& mask) {
    for (int32_t y = 0; y < rows; ++y, left += stride) {
        const int32_t q = (int32_t)((reinterpret_cast<uintptr_t>(left) >> 2) & 3);
        const ZMaskChunk* chunks = mask.chunks[q];
        const ZMixWeights* weights = mask.weights[q];
        int32_t from = 0, to = mask.count[q];
        if (mask.rowBegin[q]) from = mask.rowBegin[q][y], to = mask.rowBegin[q][y + 1];
        for (int32_t i = from; i < to; ++i)
            MixWeighted(left + chunks[i].dx, weights[i]);
    }
}
