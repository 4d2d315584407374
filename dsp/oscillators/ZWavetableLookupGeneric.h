#pragma once
// The generic body's wavetable lookup and counter loops (dsp/oscillators):
// include only from generic units. Groups of 4 positions with wrapped
// neighbours, then single samples through the guards.

#include <cstdint>

#include "dsp/ZBoundedRamps.h"
#include "dsp/oscillators/ZOscillatorState.h"
#include "dsp/oscillators/ZWavetableScalar.h"

namespace kernels::generic {
namespace {

void RampCounters(float* out, uint32_t c, uint32_t d, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = PhaseOfCounter(c);
        c += d;
    }
}

// The table read along the counter, every sample singly; returns the counter
// after the last sample.
template <bool kCubic>
uint32_t Oscillate(const float* table, float* out, uint32_t c, uint32_t d, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = ReadSingle<kCubic>(table, SplitCounter(c));
        c += d;
    }
    return c;
}

double RampToLimit(float* out, int32_t count, double start, double step, double limit) {
    return kernels::generic::RampClampHighF(out, count, start, step, limit);
}

#include "dsp/oscillators/ZWavetableLookup.inc"

// The lookup's block loop: groups of four, then single samples.
template <bool kCubic, class Out>
inline void ZWavetableLookup::Read(Out* out, const float* positions, int32_t count) const {
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        float values[4];
        for (int32_t j = 0; j < 4; ++j)
            values[j] = ReadWrapped<kCubic>(table_, SplitScaled(positions[i + j] * 8192.0f));
        for (int32_t j = 0; j < 4; ++j)
            out[i + j] = values[j];
    }
    for (; i < count; ++i)
        out[i] = ReadSingle<kCubic>(table_, SplitSingle(positions[i]));
}

} // namespace
} // namespace kernels::generic
