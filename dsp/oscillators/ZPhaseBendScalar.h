#pragma once
// The single samples of the phase bends that every body computes alike
// (dsp/oscillators/ZPhaseBends.h), with the maths library: shared by every
// body's unit with internal linkage, like dsp/oscillators/ZWavetableScalar.h.

#include <cstdint>

namespace kernels {
namespace {
namespace phasebend {

// The shape parameter of sample i (its place in the caller's block).
float ShapeAt(const float* shape, int32_t i, int32_t shift) {
    return shape[shift == 0 ? i : i >> (shift & 31)];
}

// Type 1: knee c = 0.98 s + 0.01; exact quotients.
float Type1Single(float phi, float s) {
    const float cp = 0.98f * s;
    const float c = cp + 0.01f;
    if (phi <= c) return (phi * 0.5f) / c;
    return ((phi - c) * 0.5f) / (0.99f - cp) + 0.5f;
}

float Type3Single(float phi, float s) {
    const float a = 0.99f * s + 0.01f;
    if (a < phi) return 0.0f;
    return phi / a;
}

float Type13Single(float phi, float s) {
    const float cp = 0.98f * s;
    const float c = cp + 0.01f;
    if (phi < c) return phi / c;
    return (phi - 1.0f) / (0.99f - cp) + 1.0f;
}

float Type2Single(float phi, float s) {
    if (s < 0.5f) {
        const float w = 1.0f - __builtin_powf(1.0f - phi, __builtin_exp2f(3.0f - 6.0f * s));
        return w > 0.0f ? w : 0.0f;
    }
    return __builtin_powf(phi, __builtin_exp2f(6.0f * s - 3.0f));
}

float Type11Single(float phi, float s) {
    const float c = __builtin_expf(8.0f * s - 4.0f);
    if (phi <= 0.5f) return 0.5f * __builtin_powf(2.0f * phi, c);
    const float w = 1.0f - 0.5f * __builtin_powf(2.0f - 2.0f * phi, c);
    return w < 1.0f ? w : 1.0f;
}

// The windows of single samples: the cosine in double, rounded to float
// before the product. The edge window skips it in the middle half.
float EdgeWindowSingle(float phi) {
    if (phi < 0.25f) return (float)(0.5 - 0.5 * __builtin_cos(12.566370614359172 * (double)phi));
    if (phi > 0.75f) {
        return (float)(0.5 - 0.5 * __builtin_cos(12.566370614359172 * (double)phi - 6.283185307179586));
    }
    return 1.0f;
}

float HannWindowSingle(float phi) {
    return (float)(0.5 - 0.5 * __builtin_cos(6.283185307179586 * (double)phi));
}

// Applies a window of single samples to out[from .. count).
template <float (*Window)(float)>
void WindowSingles(float* out, const float* phases, int32_t from, int32_t count) {
    for (int32_t i = from; i < count; ++i)
        out[i] = Window(phases[i]) * out[i];
}

} // namespace phasebend
} // namespace
} // namespace kernels
