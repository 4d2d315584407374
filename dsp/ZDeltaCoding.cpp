#include "dsp/ZDeltaCoding.h"

namespace kernels::generic {
namespace {

#include "dsp/ZDeltaCodingLoops.inc"

// Differences in the element width, wrapping (computed unsigned).
int16_t DeltaDifference(int16_t a, int16_t b) {
    return (int16_t)(uint16_t)((uint32_t)(uint16_t)a - (uint32_t)(uint16_t)b);
}
int32_t DeltaDifference(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a - (uint32_t)b);
}

// From the end, so that every subtrahend is still an input sample. One and
// two channels have loops of their own with a constant stride.
template <class T> void Encode(T* data, int32_t count, int32_t channels) {
    if (channels < 1) return;
    auto run = [&](int32_t stride) {
        for (int32_t i = count - 1; i >= stride; --i)
            data[i] = DeltaDifference(data[i], data[i - stride]);
    };
    if (channels == 1) {
        run(1);
    } else if (channels == 2) {
        run(2);
    } else {
        run(channels);
    }
}

template <class T> T DecodeToF(float* dst, const T* src, int32_t count, T start, float scale) {
    return Decode(src, count, start, [=](int32_t i, T acc) { dst[i] = (float)acc * scale; });
}

} // namespace

#include "dsp/ZDeltaCodingBodies.inc"

void DeltaEncodeI16(int16_t* data, int32_t count, int32_t channels) {
    Encode(data, count, channels);
}
void DeltaEncodeI32(int32_t* data, int32_t count, int32_t channels) {
    Encode(data, count, channels);
}
int16_t DeltaDecodeI16(int16_t* dst, const int16_t* src, int32_t count, int16_t start) {
    return Decode(src, count, start, [dst](int32_t i, int16_t acc) { dst[i] = acc; });
}
int32_t DeltaDecodeI32(int32_t* dst, const int32_t* src, int32_t count, int32_t start) {
    return Decode(src, count, start, [dst](int32_t i, int32_t acc) { dst[i] = acc; });
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC(DeltaEncodeI16);
TZ_KERNEL_GENERIC(DeltaEncodeI32);
TZ_KERNEL_GENERIC(DeltaDecodeI16);
TZ_KERNEL_GENERIC(DeltaDecodeI32);
TZ_KERNEL_GENERIC_AVX2(DeltaDecodeI16ToF);
TZ_KERNEL_GENERIC_AVX2(DeltaDecodeI32ToF);
