#pragma once
// The single samples of dsp/oscillators/ZWaveTransforms.h that every body
// computes alike, kFused selecting the wide bodies' multiply-adds: shared by
// every body's unit with internal linkage, like ZPhaseBendScalar.h.

#include <cstdint>

// Of the phase bends' single samples only the shape index and the power
// bend serve here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/oscillators/ZPhaseBendScalar.h"
#pragma GCC diagnostic pop

namespace kernels {
namespace {
namespace wavetransform {

// t = |2 phi - 1|: 2 phi is exact, so a fused form rounds alike.
inline float Mirror(float phi) {
    return __builtin_fabsf(2.0f * phi - 1.0f);
}

// max(0, 1 - phi); NaN gives 0 as the vector maximum does.
inline float Reversed(float phi) {
    const float r = 1.0f - phi;
    return r > 0.0f ? r : 0.0f;
}

// Type 14: knee d = 0.98 s + 0.01; exact quotients.
inline float Type14Single(float phi, float s) {
    const float t = Mirror(phi);
    const float c = 0.98f * s;
    const float d = c + 0.01f;
    if (t > d) return ((t - d) * 0.5f) / (0.99f - c) + 0.5f;
    return (t * 0.5f) / d;
}

inline float Type16Single(float phi, float s) {
    return phi < s ? phi : Reversed(phi);
}

// a + (b - a) s.
template <bool kFused> float Blend(float a, float b, float s) {
    return kFused ? __builtin_fmaf(b - a, s, a) : a + (b - a) * s;
}

// Type 19: below t = 2 s - 1 a sample passes; the tail turns it over as
// 2 s - w, the groups as (1 - w) + t.
inline float InvertTail(float w, float s) {
    const float t = 2.0f * s - 1.0f;
    return w < t ? w : 2.0f * s - w;
}
inline float InvertGroup(float w, float s) {
    const float t = 2.0f * s - 1.0f;
    return w < t ? w : (1.0f - w) + t;
}

inline float Maximize(float w, float s) {
    const float t = 2.0f * s - 1.0f;
    return t > w ? t : w;
}

// NaN in w or s gives 0.
inline float ZeroUnder(float w, float s) {
    return __builtin_fabsf(w) >= s ? w : 0.0f;
}

// Type 22: |w|^e with the sign of w; -0 gives +0.
inline float SignedPower(float w, float e) {
    const float p = __builtin_powf(__builtin_fabsf(w), e);
    return w < 0.0f ? -p : p;
}
template <bool kFused> float PowerTail(float w, float s) {
    const float x = kFused ? __builtin_fmaf(s, 8.643856f, -4.321928f) : s * 8.643856f - 4.321928f;
    return SignedPower(w, __builtin_exp2f(x));
}
// The generic body's groups.
inline float PowerGroup(float w, float s) {
    return SignedPower(w, __builtin_exp2f((2.0f * s - 1.0f) * 4.321928f));
}

// Type 23: x = 100 s^2 + 2 steps; floor(phi x) / x, dividing exactly.
template <bool kFused> float Steps(float s) {
    const float q = s * s;
    return kFused ? __builtin_fmaf(100.0f, q, 2.0f) : 100.0f * q + 2.0f;
}
template <bool kFused> float QuantizeSingle(float phi, float s) {
    const float x = Steps<kFused>(s);
    return __builtin_floorf(phi * x) / x;
}

// u(v) = max(min(0.5 v + 0.5, 1), 0); NaN gives 1, as the vector minimum.
template <bool kFused> float PeriodPosition(float v) {
    const float r = kFused ? __builtin_fmaf(0.5f, v, 0.5f) : 0.5f * v + 0.5f;
    const float high = r < 1.0f ? r : 1.0f;
    return high > 0.0f ? high : 0.0f;
}

// Types 28 and 29: the depth d = scale s^2 + 0.5 and g(v, d) =
// (max(min(v, 1), -1) + 1) d.
template <bool kFused> float Depth(float s, float scale) {
    const float q = s * s;
    return kFused ? __builtin_fmaf(scale, q, 0.5f) : scale * q + 0.5f;
}
template <bool kFused> float Widen(float v, float d) {
    const float high = v < 1.0f ? v : 1.0f;
    const float limited = high > -1.0f ? high : -1.0f;
    return kFused ? __builtin_fmaf(d, limited, d) : (limited + 1.0f) * d;
}

// Type 25: (b a - a) s + a.
template <bool kFused> float Modulate(float a, float b, float s) {
    return kFused ? __builtin_fmaf(__builtin_fmaf(b, a, -a), s, a) : (b * a - a) * s + a;
}

} // namespace wavetransform
} // namespace
} // namespace kernels
