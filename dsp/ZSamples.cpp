#include "dsp/ZSamples.h"

#include <emmintrin.h>

namespace kernels::generic {
namespace {

constexpr float kFullScale16 = 32765.0f;
constexpr float kFullScale32 = 2147483648.0f;

// x * f after the optional clamp (a NaN passes the clamp).
float SampleProduct(float x, bool clamp, float f) {
    if (clamp) {
        x = x > 1.0f ? 1.0f : x;
        x = x < -1.0f ? -1.0f : x;
    }
    return x * f;
}

// The processor's conversion: beyond the range and NaN give the most
// negative value.
int32_t TruncateSample(float y) {
    return _mm_cvttss_si32(_mm_set_ss(y));
}

int16_t SampleOf(float x, bool clamp, float f, int16_t*) {
    return (int16_t)(uint16_t)(uint32_t)TruncateSample(SampleProduct(x, clamp, f));
}

// Saturated: 2^31 and above give the largest value, NaN 0.
int32_t SampleOf(float x, bool clamp, float f, int32_t*) {
    const float y = SampleProduct(x, clamp, f);
    if (y != y) return 0;
    return y >= kFullScale32 ? INT32_MAX : TruncateSample(y);
}

template <class D> float FullScale() {
    return sizeof(D) == 2 ? kFullScale16 : kFullScale32;
}

template <class D> void ConvertSamples(D* dst, const float* src, int32_t count, bool clamp, float scale) {
    const float f = scale * FullScale<D>();
    for (int32_t i = 0; i < count; ++i)
        dst[i] = SampleOf(src[i], clamp, f, dst);
}

template <class D>
void InterleaveSamples(D* dst, const float* const* channels, int32_t frames, int32_t channelCount, bool clamp,
                       float scale, int32_t offset) {
    if (frames <= 0 || channelCount <= 0) return;
    const float f = scale * FullScale<D>();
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

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(ConvertToI16SamplesF);
TZ_KERNEL_GENERIC_AVX2(ConvertToI32SamplesF);
TZ_KERNEL_GENERIC_AVX2(InterleaveToI16SamplesF);
TZ_KERNEL_GENERIC_AVX2(InterleaveToI32SamplesF);
