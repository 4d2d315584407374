/*
 * Negates the elements whose flag byte is non-zero, sixteen floats or eight doubles a step. A
 * helper packs one step's flags into a bit mask, the mask selects the lanes whose sign bit is
 * toggled, and a scalar loop finishes the elements that do not fill a vector.
 */
#include "dsp/ZKernelAvx512.h"
#include "dsp/ZSigns.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// Bit k set when flags[k] is not 0, for 16 (floats) or 8 (doubles) bytes.
int32_t FlagBits16(const uint8_t* flags) {
    const __m128i bytes = _mm_loadu_si128((const __m128i*)flags);
    // The compare marks the zero bytes, so its mask is inverted, and the AND clears the upper bits
    // the inversion sets. Flags 0, 1, 255 followed by zeros compare as 0xFFF9 and return 0x0006.
    return ~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0xFFFF;
}
int32_t FlagBits8(const uint8_t* flags) {
    // Loads eight bytes only, so a full step of doubles reads no flag beyond its own.
    const __m128i bytes = _mm_loadl_epi64((const __m128i*)flags);
    return ~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0xFF;
}

} // namespace

void ApplySignFlagsF(float* dst, const float* src, const uint8_t* flags, int32_t count) {
    const __m512i sign = _mm512_set1_epi32(INT32_MIN);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i v = _mm512_castps_si512(_mm512_loadu_ps(src + i));
        const __mmask16 m = (__mmask16)FlagBits16(flags + i);
        // Lanes with a clear mask bit take v unchanged. The whole vector is loaded before this
        // store, which lets dst be src.
        _mm512_storeu_ps(dst + i, _mm512_castsi512_ps(_mm512_mask_xor_epi32(v, m, v, sign)));
    }
    for (; i < count; ++i)
        dst[i] = flags[i] != 0 ? -src[i] : src[i];
}

void ApplySignFlagsD(double* dst, const double* src, const uint8_t* flags, int32_t count) {
    const __m512i sign = _mm512_set1_epi64(INT64_MIN);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m512i v = _mm512_castpd_si512(_mm512_loadu_pd(src + i));
        const __mmask8 m = (__mmask8)FlagBits8(flags + i);
        _mm512_storeu_pd(dst + i, _mm512_castsi512_pd(_mm512_mask_xor_epi64(v, m, v, sign)));
    }
    for (; i < count; ++i)
        dst[i] = flags[i] != 0 ? -src[i] : src[i];
}

} // namespace kernels::TZ_AVX512_NAMESPACE
