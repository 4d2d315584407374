/*
 * Portable float-to-integer sample conversion, for one array or for channels woven into frames.
 * Both loops fold scale and full scale into one factor, then leave clamping and truncation to
 * SampleOf.
 */
#include "dsp/ZSamples.h"

#include "dsp/ZSampleRules.h"

namespace kernels::generic {
namespace {

template <class D> float FullScale() {
    return sizeof(D) == 2 ? kSampleFullScale16 : kSampleFullScale32;
}

template <class D> void ConvertSamples(D* dst, const float* src, int32_t count, bool clamp, float scale) {
    const float f = scale * FullScale<D>();
    // Passing dst selects the 16-bit or 32-bit SampleOf overload by its pointer type.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = SampleOf(src[i], clamp, f, dst);
}

template <class D>
void InterleaveSamples(D* dst, const float* const* channels, int32_t frames, int32_t channelCount, bool clamp,
                       float scale, int32_t offset) {
    // Without this test, zero frames would still read the channel pointers.
    if (frames <= 0 || channelCount <= 0) return;
    const float f = scale * FullScale<D>();
    for (int32_t c = 0; c < channelCount; ++c) {
        const float* in = channels[c] + offset;
        // The index is 64-bit because 300,000,000 frames of 8 channels exceed int32_t.
        for (int32_t j = 0; j < frames; ++j)
            dst[(int64_t)j * channelCount + c] = SampleOf(in[j], clamp, f, dst);
    }
}

} // namespace

#include "dsp/ZSamplesBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(ConvertToI16SamplesF);
TZ_KERNEL_GENERIC_AVX2(ConvertToI32SamplesF);
TZ_KERNEL_GENERIC_AVX2(InterleaveToI16SamplesF);
TZ_KERNEL_GENERIC_AVX2(InterleaveToI32SamplesF);
