#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSampleRules.h"
#include "dsp/ZSamples.h"

namespace kernels::avx2 {
namespace {

// Eight products; min and max with the bound first pass a NaN, as the
// generic comparisons do.
__m256 Products(const float* p, bool clamp, __m256 f) {
    __m256 x = _mm256_loadu_ps(p);
    if (clamp) x = _mm256_max_ps(_mm256_set1_ps(-1.0f), _mm256_min_ps(_mm256_set1_ps(1.0f), x));
    return _mm256_mul_ps(x, f);
}

// The 32-bit samples of eight products: the indefinite value of a product at
// or above 2^31 turned into the largest by flipping every bit, NaN cleared.
__m256i Samples(__m256 y, int32_t*) {
    const __m256i t = _mm256_cvttps_epi32(y);
    const __m256i high =
        _mm256_castps_si256(_mm256_cmp_ps(y, _mm256_set1_ps(kSampleFullScale32), _CMP_GE_OQ));
    const __m256i ordered = _mm256_castps_si256(_mm256_cmp_ps(y, y, _CMP_ORD_Q));
    return _mm256_and_si256(_mm256_xor_si256(t, high), ordered);
}
__m256i Samples(__m256 y, int16_t*) {
    return _mm256_cvttps_epi32(y);
}

void Store8(int32_t* p, __m256i v) {
    _mm256_storeu_si256((__m256i*)p, v);
}
// The low 16 bits of eight 32-bit values.
void Store8(int16_t* p, __m256i v) {
    const __m256i packed =
        _mm256_packus_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xffff)), _mm256_setzero_si256());
    _mm_storeu_si128((__m128i*)p, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

template <class D> float FullScale() {
    return sizeof(D) == 2 ? kSampleFullScale16 : kSampleFullScale32;
}

template <class D> void ConvertSamples(D* dst, const float* src, int32_t count, bool clamp, float scale) {
    const float f = scale * FullScale<D>();
    const __m256 vf = _mm256_set1_ps(f);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, Samples(Products(src + i, clamp, vf), dst));
    for (; i < count; ++i)
        dst[i] = SampleOf(src[i], clamp, f, dst);
}

// Two channels: eight frames a step, the samples of both joined pairwise.
template <class D>
void InterleaveTwo(D* dst, const float* first, const float* second, int32_t frames, bool clamp, float f) {
    const __m256 vf = _mm256_set1_ps(f);
    int32_t j = 0;
    for (; j + 8 <= frames; j += 8) {
        const __m256i a = Samples(Products(first + j, clamp, vf), dst);
        const __m256i b = Samples(Products(second + j, clamp, vf), dst);
        const __m256i lo = _mm256_unpacklo_epi32(a, b), hi = _mm256_unpackhi_epi32(a, b);
        Store8(dst + 2 * (int64_t)j, _mm256_permute2x128_si256(lo, hi, 0x20));
        Store8(dst + 2 * (int64_t)j + 8, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; j < frames; ++j) {
        dst[2 * (int64_t)j] = SampleOf(first[j], clamp, f, dst);
        dst[2 * (int64_t)j + 1] = SampleOf(second[j], clamp, f, dst);
    }
}

template <class D>
void InterleaveSamples(D* dst, const float* const* channels, int32_t frames, int32_t channelCount, bool clamp,
                       float scale, int32_t offset) {
    if (frames <= 0 || channelCount <= 0) return;
    if (channelCount == 1) return ConvertSamples(dst, channels[0] + offset, frames, clamp, scale);
    const float f = scale * FullScale<D>();
    if (channelCount == 2)
        return InterleaveTwo(dst, channels[0] + offset, channels[1] + offset, frames, clamp, f);
    for (int32_t c = 0; c < channelCount; ++c) {
        const float* in = channels[c] + offset;
        for (int32_t j = 0; j < frames; ++j)
            dst[(int64_t)j * channelCount + c] = SampleOf(in[j], clamp, f, dst);
    }
}

} // namespace

void ConvertToI16SamplesF(int16_t* dst, const float* src, int32_t count, bool clamp, float scale) {
    ConvertSamples(dst, src, count, clamp, scale);
}
void ConvertToI32SamplesF(int32_t* dst, const float* src, int32_t count, bool clamp, float scale) {
    ConvertSamples(dst, src, count, clamp, scale);
}
void InterleaveToI16SamplesF(int16_t* dst, const float* const* channels, int32_t frames, int32_t channelCount,
                             bool clamp, float scale, int32_t offset) {
    InterleaveSamples(dst, channels, frames, channelCount, clamp, scale, offset);
}
void InterleaveToI32SamplesF(int32_t* dst, const float* const* channels, int32_t frames, int32_t channelCount,
                             bool clamp, float scale, int32_t offset) {
    InterleaveSamples(dst, channels, frames, channelCount, clamp, scale, offset);
}

} // namespace kernels::avx2
