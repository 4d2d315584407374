// The blend runs: four pixels at a time with SSE2 (every x86-64 processor
// has it), the same arithmetic as the pixel functions of GdiBlend.h, so
// every pixel comes out bit for bit as the pixel rule gives it.

#include "platform/gdi/GdiBlend.h"

#include <emmintrin.h>

namespace platform {

namespace {

// x / 255 rounded on eight 16-bit lanes holding at most 65025.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha on the four lanes of its channels.
inline __m128i SpreadAlpha(__m128i wide) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
}

// Premultiplied s over d on two pixels widened to 16-bit lanes; s is
// already scaled by the constant alpha. Returns div255(d * (255 - a)).
inline __m128i OverWide(__m128i d, __m128i s) {
    const __m128i inverse = _mm_xor_si128(SpreadAlpha(s), _mm_set1_epi16(0xFF));
    return Div255(_mm_mullo_epi16(d, inverse));
}

inline __m128i Load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

void OverOpaqueConstant(uint32_t* d, const uint32_t* s, int64_t n, uint32_t) {
    const __m128i zero = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i), dv = Load(d + i);
        const __m128i lo = OverWide(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        const __m128i hi = OverWide(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        Store(d + i, _mm_adds_epu8(sv, _mm_packus_epi16(lo, hi)));
    }
    for (; i < n; ++i)
        d[i] = GdiOverPremultiplied(d[i], s[i]);
}

void OverScaled(uint32_t* d, const uint32_t* s, int64_t n, uint32_t k) {
    const __m128i zero = _mm_setzero_si128(), kv = _mm_set1_epi16((short)k);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i), dv = Load(d + i);
        const __m128i slo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), kv));
        const __m128i shi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), kv));
        const __m128i lo = OverWide(_mm_unpacklo_epi8(dv, zero), slo);
        const __m128i hi = OverWide(_mm_unpackhi_epi8(dv, zero), shi);
        Store(d + i, _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(lo, hi)));
    }
    for (; i < n; ++i)
        d[i] = GdiOverPremultiplied(d[i], GdiScaleBytes(s[i], k));
}

void MixConstant(uint32_t* d, const uint32_t* s, int64_t n, uint32_t k) {
    const __m128i zero = _mm_setzero_si128(), kv = _mm_set1_epi16((short)k),
                  inverse = _mm_set1_epi16((short)(255 - k));
    auto mix = [&](__m128i dw, __m128i sw) {
        return Div255(_mm_add_epi16(_mm_mullo_epi16(sw, kv), _mm_mullo_epi16(dw, inverse)));
    };
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i), dv = Load(d + i);
        const __m128i lo = mix(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        Store(d + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i)
        d[i] = GdiMixConstant(d[i], s[i], k);
}

} // namespace

GdiBlendRun ChooseGdiBlendRun(uint8_t constantAlpha, bool perPixelAlpha) {
    if (!perPixelAlpha) return MixConstant;
    return constantAlpha == 255 ? OverOpaqueConstant : OverScaled;
}

} // namespace platform
