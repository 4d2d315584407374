#pragma once
// The single samples of the phase bends that every body computes alike
// (dsp/oscillators/ZPhaseBends.h), with the maths library: shared by every
// body's unit with internal linkage, like dsp/oscillators/ZWavetableScalar.h.

#include <xmmintrin.h>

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

// The power bend of x (types 2 and 15) in a single sample: k = 2^(3 - 6 s)
// and max(0, 1 - (1 - x)^k) below s = 0.5, else k = 2^(6 s - 3) and x^k (at
// most 1 when capped).
template <bool kCapped = false> float PowerBendSingle(float x, float s) {
    if (s < 0.5f) {
        const float w = 1.0f - __builtin_powf(1.0f - x, __builtin_exp2f(3.0f - 6.0f * s));
        return w > 0.0f ? w : 0.0f;
    }
    const float w = __builtin_powf(x, __builtin_exp2f(6.0f * s - 3.0f));
    return kCapped && !(w < 1.0f) ? 1.0f : w;
}

// The same as the generic body's blocks form it: k = 2^(3 c) with
// c = |2 s - 1|, the base x or 1 - x.
template <bool kCapped = false> float PowerBendBlocked(float x, float s) {
    const bool rising = s >= 0.5f;
    const float c = rising ? 2.0f * s - 1.0f : 1.0f - 2.0f * s;
    const float p = __builtin_powf(rising ? x : 1.0f - x, __builtin_exp2f(3.0f * c));
    if (rising) return kCapped && !(p < 1.0f) ? 1.0f : p;
    const float falling = 1.0f - p;
    return falling > 0.0f ? falling : 0.0f;
}

float Type2Single(float phi, float s) {
    return PowerBendSingle(phi, s);
}

float Type11Single(float phi, float s) {
    const float c = __builtin_expf(8.0f * s - 4.0f);
    if (phi <= 0.5f) return 0.5f * __builtin_powf(2.0f * phi, c);
    const float w = 1.0f - 0.5f * __builtin_powf(2.0f - 2.0f * phi, c);
    return w < 1.0f ? w : 1.0f;
}

// u / v for four lanes from the estimate r of 1 / v refined by one Newton
// step: q = u r + (u - v u r) r (the generic bodies' blocks).
inline void Quotients4(const float* u, const float* v, float* q) {
    float r[4];
    _mm_storeu_ps(r, _mm_rcp_ps(_mm_loadu_ps(v)));
    for (int32_t j = 0; j < 4; ++j) {
        const float a = u[j] * r[j];
        q[j] = a + (u[j] - v[j] * a) * r[j];
    }
}

// The walks below are inlined where they are used, so that a function
// handed to them as single (or blocked) is called directly, like the loops
// they stand for.

// The generic bodies' walk: block(at) for every whole block of 4; gives
// where the single samples start.
template <class Block> [[gnu::always_inline]] inline int32_t BlocksOf4(int32_t count, Block block) {
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        block(i);
    return i;
}

// out[i] = single(phases[i], s) for the samples from `from` on.
template <class Single>
[[gnu::always_inline]] inline void SingleSamples(float* out, const float* phases, const float* shape,
                                                 int32_t index, int32_t shift, int32_t from, int32_t count,
                                                 Single single) {
    for (int32_t i = from; i < count; ++i)
        out[i] = single(phases[i], ShapeAt(shape, index + i, shift));
}

// The blocks of 4 by block(at), then single(phi, s) for the rest.
template <class Block, class Single>
[[gnu::always_inline]] inline void BlocksThenSingles(float* out, const float* phases, const float* shape,
                                                     int32_t index, int32_t shift, int32_t count, Block block,
                                                     Single single) {
    SingleSamples(out, phases, shape, index, shift, BlocksOf4(count, block), count, single);
}

// out[i] = blocked(phases[i], s) in the blocks of 4, single(phases[i], s)
// for the rest.
template <class Blocked, class Single>
[[gnu::always_inline]] inline void BlockedThenSingles(float* out, const float* phases, const float* shape,
                                                      int32_t index, int32_t shift, int32_t count,
                                                      Blocked blocked, Single single) {
    BlocksThenSingles(
        out, phases, shape, index, shift, count,
        [&](int32_t at) {
            for (int32_t j = at; j < at + 4; ++j)
                out[j] = blocked(phases[j], ShapeAt(shape, index + j, shift));
        },
        single);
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
