// The AVX-512 bodies of the AlphaBlend row of source pixels and of the row
// of one colour (the AVX2 bodies' steps on sixteen pixels at once), of mask
// rows and of a filled shape's spans, each 128-bit quarter holding four
// pixels as the SSE2 body does.
// Only what the emulation layer of the tests offers is used.

#include <cstring>

#include "dsp/ZKernelAvx512.h"
#include "graphics/software/ZBlendRowKernels.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

inline __m512i Low(__m512i v) {
    return _mm512_unpacklo_epi8(v, _mm512_setzero_si512());
}
inline __m512i High(__m512i v) {
    return _mm512_unpackhi_epi8(v, _mm512_setzero_si512());
}

// The alphas of the pixels Low (first) or High (second) takes apart, each on
// its pixel's four 16-bit lanes.
inline __m512i Alphas(__m512i source, bool high) {
    // Bytes 3 and 7 (11 and 15) of each quarter, each into two 16-bit lanes
    // twice over; 0x80 clears a lane's high byte.
    const int32_t first = high ? (int32_t)0x800B800B : (int32_t)0x80038003;
    const int32_t second = high ? (int32_t)0x800F800F : (int32_t)0x80078007;
    return _mm512_shuffle_epi8(source, _mm512_set4_epi32(second, second, first, first));
}

// Each pixel's ((A + 1) * k) >> 8 on its four lanes.
inline __m512i EffectiveWide(__m512i source, bool high, __m512i k) {
    return _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_add_epi16(Alphas(source, high), _mm512_set1_epi16(1)), k), 8);
}

// p mixed towards c by e, the weights (256, 0) at e = 0 and (0, 256) at
// e = 255 so that both ends come out exact: w + ((w + 1) >> 8) is w but at
// w = 255.
inline __m512i MixExact(__m512i p, __m512i c, __m512i e) {
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i f = _mm512_sub_epi16(_mm512_set1_epi16(255), e);
    const __m512i toC = _mm512_add_epi16(e, _mm512_srli_epi16(_mm512_add_epi16(e, one), 8));
    const __m512i toP = _mm512_add_epi16(f, _mm512_srli_epi16(_mm512_add_epi16(f, one), 8));
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p, toP), _mm512_mullo_epi16(c, toC)), 8);
}

// B, G and R of p mixed towards t's by each pixel's weight e as
// (p (255 - e) + t e) >> 8 with exact ends, p's alpha kept, in byte pairs: w
// holds each pixel's bytes (~e, e) twice over with the bytes of 255 made 0
// (the ends), and base is t where e >= 128, else p. The sum is base * 256 +
// p ~e + t e with e and ~e read as signed bytes (e - 256 or -(e + 1)), so
// base plus the top byte of the multiply-adds' sums is the mix; the sums
// stay inside 16 signed bits.
inline __m512i MixBytes(__m512i p, __m512i t, __m512i w, __m512i base) {
    // (a, b, c) -> c ? b : a, and c ? a : b: the temporaries go first.
    constexpr int kPickB = 0xD8, kPickA = 0xE4;
    const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
    const __m512i even = _mm512_ternarylogic_epi32(_mm512_slli_epi16(t, 8), p, lowBytes, kPickB);
    const __m512i odd = _mm512_ternarylogic_epi32(_mm512_srli_epi16(p, 8), t, lowBytes, kPickA);
    const __m512i evenSum = _mm512_maddubs_epi16(even, w), oddSum = _mm512_maddubs_epi16(odd, w);
    const __m512i delta = _mm512_ternarylogic_epi32(_mm512_srli_epi16(evenSum, 8), oddSum, lowBytes, kPickA);
    // The emulation layer names no 64-bit mask type of its own.
    using ByteMask = decltype(_mm512_movepi8_mask(p));
    return _mm512_mask_add_epi8(p, (ByteMask)0x7777777777777777ull, base, delta);
}

// The weight bytes of MixBytes from each pixel's e in all four of its bytes.
inline __m512i MixWeights(__m512i e) {
    const __m512i w = _mm512_xor_si512(e, _mm512_set1_epi32(0x00FF00FF));
    return _mm512_min_epu8(_mm512_add_epi8(w, _mm512_set1_epi8(1)), w);
}

// A source pixel's alpha in all four of its bytes.
inline __m512i SpreadAlphas(__m512i source) {
    return _mm512_shuffle_epi8(source, _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303));
}

// Left to itself the compiler reads a destination step from memory again
// for each operation that merges into it, which costs where a store of the
// row above aliases it.
inline void KeepInRegister(__m512i& v) {
#if defined(TZ_KERNEL_AVX512_EMULATION)
    (void)v;
#else
    __asm__("" : "+v"(v));
#endif
}

// The row at k = 255, the weight each pixel's alpha, its top bit picking the
// base. The last sixteen pixels are mixed first and stored last, where they
// overlap the steps before with the same bytes.
__attribute__((always_inline)) inline void WholeRow(uint32_t* out, const uint32_t* in, int32_t n) {
    auto mix = [&](int32_t at) __attribute__((always_inline)) {
        __m512i d = _mm512_loadu_si512(out + at);
        const __m512i s = _mm512_loadu_si512(in + at);
        KeepInRegister(d);
        const __m512i base = _mm512_mask_blend_epi32(_mm512_movepi32_mask(s), d, s);
        return MixBytes(d, s, MixWeights(SpreadAlphas(s)), base);
    };
    const __m512i last = mix(n - 16);
    for (int32_t i = 0; i + 16 <= n; i += 16)
        _mm512_storeu_si512(out + i, mix(i));
    _mm512_storeu_si512(out + n - 16, last);
}

} // namespace

void AlphaBlendRow(uint32_t* out, const uint32_t* in, int32_t n, int32_t k) {
    if (n < 16) {
        kernels::generic::AlphaBlendRow(out, in, n, k);
        return;
    }
    const bool overlapping = in != out && in < out + n && out < in + n;
    if (k == 255 && !overlapping) {
        WholeRow(out, in, n);
        return;
    }
    const __m512i kv = _mm512_set1_epi16((short)k);
    const bool whole = k == 255;
    // The pixels of the alpha in the row's middle share one weight, the alpha
    // lane weighted 256 against 0 to keep the destination's (see the AVX2
    // body).
    const uint32_t alphaBits = in[n / 2] & 0xFF000000u;
    const int32_t shared = (int32_t)((((alphaBits >> 24) + 1) * (uint32_t)k) >> 8);
    const bool sharing = shared > 0;
    const __m512i alpha = _mm512_set1_epi32((int)0xFF000000u), rowAlpha = _mm512_set1_epi32((int)alphaBits);
    const __m512i sharedWeights = MixWeights(_mm512_set1_epi8((char)shared));
    const bool sharedHigh = shared >= 128;
    // A drawn picture's inside (alpha 254, the drawer's mixes) needs no
    // multiply: (d + 254 s) >> 8 is s, less one where 2 s > d and one more
    // where 2 s > d + 256, which bytes compare as s > d / 2 and s > d / 2 + 128.
    const bool nearlyWhole = sharing && shared == 254;
    const __m512i low7 = _mm512_set1_epi8(0x7F), top = _mm512_set1_epi8((char)0x80),
                  one = _mm512_set1_epi8(1);
    auto blend = [&](int32_t at) __attribute__((always_inline)) {
        const __m512i s = _mm512_loadu_si512(in + at), d = _mm512_loadu_si512(out + at);
        if (sharing && _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alpha), rowAlpha) == 0xFFFF) {
            // Opaque at full weight: the source's colour, as the mix gives it.
            if (shared == 255) return _mm512_ternarylogic_epi32(alpha, d, s, 0xCA);
            if (nearlyWhole) {
                const __m512i half = _mm512_and_si512(_mm512_srli_epi16(d, 1), low7);
                const auto over = _mm512_cmpgt_epu8_mask(s, half);
                const auto farOver = _mm512_cmpgt_epu8_mask(s, _mm512_or_si512(half, top));
                const __m512i less = _mm512_mask_sub_epi8(s, over, s, one);
                const __m512i mixed = _mm512_mask_sub_epi8(less, farOver, less, one);
                return _mm512_ternarylogic_epi32(alpha, d, mixed, 0xCA);
            }
            return MixBytes(d, s, sharedWeights, sharedHigh ? s : d);
        }
        if (whole) {
            // The weight is the pixel's alpha; the alpha's top bit picks the base.
            const __m512i base = _mm512_mask_blend_epi32(_mm512_movepi32_mask(s), d, s);
            return MixBytes(d, s, MixWeights(SpreadAlphas(s)), base);
        }
        const __m512i mixed = _mm512_packus_epi16(MixExact(Low(d), Low(s), EffectiveWide(s, false, kv)),
                                                  MixExact(High(d), High(s), EffectiveWide(s, true, kv)));
        // The destination's alpha bytes, the mixed colour bytes.
        return _mm512_ternarylogic_epi32(alpha, d, mixed, 0xCA);
    };
    auto store = [&](int32_t at, __m512i v) { _mm512_storeu_si512(out + at, v); };
    int32_t i = 0;
    // A source that overlaps the row at another place is read in the steps'
    // order, with the generic body's tail.
    if (overlapping) {
        for (; i + 16 <= n; i += 16)
            store(i, blend(i));
        if (i < n) kernels::generic::AlphaBlendRow(out + i, in + i, n - i, k);
        return;
    }
    // Else the last thirty-two pixels (sixteen of a shorter row) are mixed
    // first and stored last, so that a picture's right edge falls in one step.
    if (n >= 32) {
        const __m512i before = blend(n - 32), last = blend(n - 16);
        for (; i < n - 32; i += 16)
            store(i, blend(i));
        store(n - 32, before);
        store(n - 16, last);
        return;
    }
    const __m512i last = blend(n - 16);
    for (; i + 16 <= n; i += 16)
        store(i, blend(i));
    store(n - 16, last);
}

void AlphaBlendRows(uint32_t* out, int64_t stride, const uint32_t* in, int64_t inStride, int32_t n,
                    int32_t rows, int32_t k) {
    // A blit from another picture at full weight (a style's drawn image) in
    // one loop, the row's constants and its choice of body settled once.
    auto spans = [rows, n](const uint32_t* p, int64_t s, uintptr_t& first, uintptr_t& end) {
        const int64_t down = (int64_t)(rows - 1) * s;
        first = reinterpret_cast<uintptr_t>(p + (down < 0 ? down : 0));
        end = reinterpret_cast<uintptr_t>(p + (down > 0 ? down : 0) + n);
    };
    if (k == 255 && n >= 16 && rows > 0) {
        uintptr_t outFirst, outEnd, inFirst, inEnd;
        spans(out, stride, outFirst, outEnd);
        spans(in, inStride, inFirst, inEnd);
        if (outEnd <= inFirst || inEnd <= outFirst) {
            // A short row is too few lines for the processor to see a stream
            // in: the lines of the row after next are asked for ahead.
            const bool ahead = n <= 128;
            for (int32_t y = 0; y < rows; ++y, out += stride, in += inStride) {
                if (ahead && y + 2 < rows) {
                    const uint32_t *from = in + 2 * inStride, *to = out + 2 * stride;
                    for (int32_t i = 0; i < n; i += 16) {
                        _mm_prefetch(reinterpret_cast<const char*>(from + i), _MM_HINT_T0);
                        _mm_prefetch(reinterpret_cast<const char*>(to + i), _MM_HINT_T0);
                    }
                    _mm_prefetch(reinterpret_cast<const char*>(from + n - 1), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(to + n - 1), _MM_HINT_T0);
                }
                WholeRow(out, in, n);
            }
            return;
        }
    }
    for (int32_t y = 0; y < rows; ++y, out += stride, in += inStride)
        AlphaBlendRow(out, in, n, k);
}

void AlphaBlendMaskRows(uint32_t* out, int64_t stride, const uint8_t* coverage, int64_t coverageStride,
                        int32_t n, int32_t rows, uint32_t color) {
    // A glyph's rows are mostly shorter: the groups of four serve them.
    if (n < 16) {
        kernels::generic::AlphaBlendMaskRows(out, stride, coverage, coverageStride, n, rows, color);
        return;
    }
    const __m512i c = Low(_mm512_set1_epi32((int)color));
    const __m512i a = _mm512_set1_epi16((short)((color >> 24) + 1));
    const __m512i alpha = _mm512_set1_epi32((int)0xFF000000u);
    // Each pixel's coverage byte into its four bytes, from the sixteen bytes
    // in every quarter (broadcast under a full mask: the plain form trips a
    // false uninitialised warning).
    const __m512i spread = _mm512_setr_epi32(
        0x00000000, 0x01010101, 0x02020202, 0x03030303, 0x04040404, 0x05050505, 0x06060606, 0x07070707,
        0x08080808, 0x09090909, 0x0A0A0A0A, 0x0B0B0B0B, 0x0C0C0C0C, 0x0D0D0D0D, 0x0E0E0E0E, 0x0F0F0F0F);
    // An opaque colour's weight is the coverage itself: the byte pairs' mix.
    const bool opaque = color >> 24 == 255;
    const __m512i colour = _mm512_set1_epi32((int)color);
    auto mix = [&](const uint32_t* at, __m128i covered) __attribute__((always_inline)) {
        __m512i d = _mm512_loadu_si512(at);
        KeepInRegister(d);
        const __m512i bytes =
            _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4((__mmask16)0xFFFF, covered), spread);
        if (opaque) {
            const __m512i base = _mm512_mask_blend_epi32(_mm512_movepi32_mask(bytes), d, colour);
            return MixBytes(d, colour, MixWeights(bytes), base);
        }
        const __m512i eLow = _mm512_srli_epi16(_mm512_mullo_epi16(Low(bytes), a), 8);
        const __m512i eHigh = _mm512_srli_epi16(_mm512_mullo_epi16(High(bytes), a), 8);
        const __m512i mixed = _mm512_packus_epi16(MixExact(Low(d), c, eLow), MixExact(High(d), c, eHigh));
        return _mm512_ternarylogic_epi32(alpha, d, mixed, 0xCA);
    };
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // Whether sixteen coverage bytes cover anything (the emulation layer's
    // _mm_testz_si128 misreads bytes of the top bit).
    auto any = [](const uint8_t* p) {
        uint64_t half[2];
        std::memcpy(half, p, sizeof half);
        return (half[0] | half[1]) != 0;
    };
    for (int32_t y = 0; y < rows; ++y, out += stride, coverage += coverageStride) {
        // The last sixteen pixels mixed first and stored last, as in the row above.
        const bool lastAny = any(coverage + n - 16);
        const __m512i last = lastAny ? mix(out + n - 16, load(coverage + n - 16)) : _mm512_setzero_si512();
        int32_t i = 0;
        for (; i + 16 <= n; i += 16)
            if (any(coverage + i)) _mm512_storeu_si512(out + i, mix(out + i, load(coverage + i)));
        if (lastAny && i < n) _mm512_storeu_si512(out + n - 16, last);
    }
}

namespace {

// One colour's mix, as the AVX2 solid row's: (p (255 - A) + c A) >> 8 with
// the alpha lane weighted 256 and nothing added, which gives the pixel's
// alpha back; at A 255 the colour with the pixel's alpha.
struct SolidMix {
    explicit SolidMix(uint32_t color)
        : e((int32_t)(color >> 24)), c(_mm512_set1_epi32((int)color)),
          alpha(_mm512_set1_epi32((int)0xFF000000u)),
          ce(_mm512_mullo_epi16(Low(_mm512_set1_epi32((int)(color & 0x00FFFFFFu))),
                                _mm512_set1_epi16((short)e))),
          inverse(
              _mm512_set1_epi64((int64_t)(0x0100000000000000ull | (uint64_t)(255 - e) * 0x100010001ull))) {}

    [[gnu::always_inline]] __m512i operator()(__m512i d) const {
        if (e == 255) return _mm512_ternarylogic_epi32(alpha, d, c, 0xCA);
        auto mix = [&](__m512i p) {
            return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p, inverse), ce), 8);
        };
        return _mm512_packus_epi16(mix(Low(d)), mix(High(d)));
    }

    int32_t e;
    __m512i c, alpha, ce, inverse;
};

} // namespace

void AlphaBlendSolidRow(uint32_t* out, int32_t n, uint32_t color) {
    if ((color >> 24) == 0 || n <= 0) return;
    const SolidMix blend(color);
    // A row shorter than sixteen pixels under a mask.
    if (n < 16) {
        const __mmask16 k = (__mmask16)((1u << n) - 1u);
        _mm512_mask_storeu_epi32(out, k, blend(_mm512_maskz_loadu_epi32(k, out)));
        return;
    }
    auto at = [&](int32_t i) { return blend(_mm512_loadu_si512(out + i)); };
    // The last sixteen pixels read before the steps change any of them and
    // stored last, as in the AVX2 body.
    const __m512i last = at(n - 16);
    for (int32_t i = 0; i + 16 <= n; i += 16)
        _mm512_storeu_si512(out + i, at(i));
    _mm512_storeu_si512(out + n - 16, last);
}

// The spans of a filled shape's row, sixteen pixels a step, each pixel as
// the solid row mixes it. A span's last pixels go under a mask: every pixel
// is read and mixed once, in address order.
void AlphaBlendSolidSpans(uint32_t* row, const int32_t* ends, int32_t count, uint32_t color) {
    if ((color >> 24) == 0) return;
    const SolidMix blend(color);
    for (int32_t s = 0; s < count; ++s) {
        uint32_t* out = row + ends[2 * s];
        const int32_t n = ends[2 * s + 1] - ends[2 * s] + 1;
        int32_t i = 0;
        for (; i + 16 <= n; i += 16)
            _mm512_storeu_si512(out + i, blend(_mm512_loadu_si512(out + i)));
        if (i < n) {
            const __mmask16 lanes = (__mmask16)((1u << (n - i)) - 1);
            _mm512_mask_storeu_epi32(out + i, lanes, blend(_mm512_maskz_loadu_epi32(lanes, out + i)));
        }
    }
}

} // namespace kernels::TZ_AVX512_NAMESPACE
