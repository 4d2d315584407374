#pragma once
// The scalar pieces of the oscillator kernels, shared by every body's unit
// (internal linkage, so each unit keeps its own copy): the phase counter, the
// split of a position into table index and fraction, and the reads of single
// samples with the plain (unfused) interpolation.

#include <emmintrin.h>

#include <cstdint>

#include "dsp/oscillators/ZOscillatorState.h"

namespace kernels {
namespace {

constexpr int32_t kWavetableMask = kWavetableLength - 1;
constexpr double kCounterUnit = 1.0 / 4294967295.0;
constexpr float kFractionUnit = 0x1p-19f;

// The counter of a phase: the fraction (integer part truncated toward zero)
// times 4294967295, truncated; a negative fraction goes through int64 and
// wraps. The fraction of an infinite phase is NaN, and NaN gives 0.
uint32_t PhaseCounter(double x) {
    // A phase in [0, 1) is its own fraction: the branch keeps the truncation
    // off the chain from one block's phase to the next.
    double fraction = x;
    if (!(x >= 0 && x < 1)) [[unlikely]]
        fraction = x - __builtin_trunc(x);
    const double scaled = fraction * 4294967295.0;
    if (!(scaled == scaled)) return 0;
    return (uint32_t)(uint64_t)(int64_t)scaled;
}
float PhaseOfCounter(uint32_t c) {
    return (float)((double)c * kCounterUnit);
}
// What the ramps hand back: 24 significant bits of the next phase.
double RampPhaseOfCounter(uint32_t c) {
    return (double)((float)c * 0x1p-32f);
}
double OscillatorPhaseOfCounter(uint32_t c) {
    return (double)c * kCounterUnit;
}

struct TablePoint {
    int32_t k; // 0 .. 8191
    float f;
};

TablePoint SplitCounter(uint32_t c) {
    return {(int32_t)(c >> 19), (float)(int32_t)(c & 0x7FFFFu) * kFractionUnit};
}

// x = position * 8192 split into floor and fraction. The processor's
// conversion gives the lowest integer for NaN and values beyond the int32
// range, so those read index 0 (with a meaningless fraction) rather than
// anything outside the table; the index is masked in unsigned arithmetic.
template <class T> TablePoint SplitScaled(T x) {
    int32_t i;
    if constexpr (sizeof(T) == 4) {
        i = _mm_cvttss_si32(_mm_set_ss(x));
    } else {
        i = _mm_cvttsd_si32(_mm_set_sd(x));
    }
    const bool below = x < (T)i;
    const T whole = (T)i - (below ? (T)1 : (T)0);
    const uint32_t k = ((uint32_t)i - (below ? 1u : 0u)) & (uint32_t)kWavetableMask;
    return {(int32_t)k, (float)(x - whole)};
}
// A single sample's split is formed in double; a block's in float gives the
// same index and fraction, since the product by 8192 is exact.
TablePoint SplitSingle(float p) {
    return SplitScaled((double)p * 8192.0);
}

float LerpPlain(float y0, float y1, float f) {
    return y0 + f * (y1 - y0);
}
// The Catmull-Rom spline through ym .. y2, between y0 and y1.
float CubicPlain(float ym, float y0, float y1, float y2, float f) {
    const float c1 = 0.5f * (y1 - ym);
    const float c2 = ym - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym) + 1.5f * (y0 - y1);
    return y0 + f * (c1 + f * (c2 + f * c3));
}

// A single sample reads its neighbours straight from the table, the guard
// samples at -1, 8192 and 8193 included.
template <bool kCubic> float ReadSingle(const float* table, TablePoint q) {
    const float* y = table + q.k;
    if constexpr (kCubic) {
        return CubicPlain(y[-1], y[0], y[1], y[2], q.f);
    } else {
        return LerpPlain(y[0], y[1], q.f);
    }
}
// A sample of a block wraps its neighbours within the table.
template <bool kCubic> float ReadWrapped(const float* table, TablePoint q) {
    const auto at = [&](int32_t d) { return table[(q.k + d) & kWavetableMask]; };
    if constexpr (kCubic) {
        return CubicPlain(at(-1), at(0), at(1), at(2), q.f);
    } else {
        return LerpPlain(at(0), at(1), q.f);
    }
}

} // namespace
} // namespace kernels
