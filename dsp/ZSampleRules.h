#pragma once
// The conversion of one float sample to an integer sample, shared by the
// bodies of dsp/ZSamples.h (the wide ones use it for their remainders).
// Internal linkage, so that each unit keeps its own copy in its own encoding.

#include <emmintrin.h>

#include <cstdint>

static constexpr float kSampleFullScale16 = 32765.0f; // deliberately below 32767
static constexpr float kSampleFullScale32 = 2147483648.0f;

// x * f after the optional clamp (a NaN passes the clamp).
static inline float SampleProduct(float x, bool clamp, float f) {
    if (clamp) {
        x = x > 1.0f ? 1.0f : x;
        x = x < -1.0f ? -1.0f : x;
    }
    return x * f;
}

// The processor's conversion: beyond the range and NaN give the most
// negative value.
static inline int32_t TruncateSample(float y) {
    return _mm_cvttss_si32(_mm_set_ss(y));
}

// The low 16 bits of the truncation.
static inline int16_t SampleOf(float x, bool clamp, float f, int16_t*) {
    return (int16_t)(uint16_t)(uint32_t)TruncateSample(SampleProduct(x, clamp, f));
}

// Saturated: 2^31 and above give the largest value, NaN 0.
static inline int32_t SampleOf(float x, bool clamp, float f, int32_t*) {
    const float y = SampleProduct(x, clamp, f);
    if (y != y) return 0;
    return y >= kSampleFullScale32 ? INT32_MAX : TruncateSample(y);
}
