#pragma once
// The wavetable oscillator's kernels: the phase counter and its ramps, the
// plain wavetable oscillators, the one-shot readers and the type-0 readers.
//
// The wavetable is one period of 8192 floats, state.Table[0 .. 8191], with
// guard samples at -1 (a copy of 8191), 8192 (of 0) and 8193 (of 1); the
// storage spans 8195 floats from state.Table - 1.
//
// Phase counter: a phase x (in periods) becomes the 32-bit counter
// c = trunc((x - trunc(x)) * 4294967295) modulo 2^32, so a negative fraction
// counts down from the end of the period; an increment becomes one the same
// way, and every sample adds it with unsigned wrap. NaN, infinite and huge
// phases give some counter (0 for NaN and infinities), never undefined
// behaviour. A written phase is c * (1/4294967295) in double rounded to float;
// the oscillators read the table at index c >> 19 with the fraction
// (c & 0x7FFFF) * 2^-19.
//
//   PhaseRampF (out, phase, step, count)
//       out[i] = the phase of counter c + i d; returns the next counter as a
//       float times 2^-32 (24 significant bits), widened.
//   PhaseRampSyncF (out, sync, lastSync, phase, step, count, hold, shift)
//       as PhaseRampF, with c reset to 0 before the sample at which the sync
//       signal rises through zero (previous < 0, current >= 0; the previous
//       value starts at *lastSync). hold >= 2 looks at sync[e >> shift] once
//       per group of hold samples starting at e; the last group stops at
//       count. *lastSync gets the last sync value looked at.
//   WavetableOscillator{Linear,Cubic}F (state, out, phase, step, count)
//       the table read along the counter; returns c * (1/4294967295).
//   WavetableOscillator{Linear,Cubic}D
//       pieces of 256: PhaseRampF, then the lookup's D read; the phase passes
//       from piece to piece as PhaseRampF hands it back. A count of 0 or less
//       returns phase unchanged.
//   WavetableOneShotLinear{F,D} (state, out, start, step, count, limit)
//       x = min(start, limit); with |step| >= 1e-10 and x + 1e-10 < limit the
//       positions ramp from x by step held at limit (RampClampHighF),
//       otherwise they are x throughout; the table is read linearly there.
//       Returns the position after the last sample. Works in pieces of 1,024
//       positions on the stack.
//   OscillatorType0, 0B, 0D, 0BD (state, out, phases, count)
//       the linear / cubic lookup at the phases, float or widened to double.
//
// Bodies: generic, AVX2 and AVX-512. Ramps and counters give the same bits in
// every body; the wide bodies read the table in vector blocks with fused
// interpolation (last bits may differ), the samples after the last block of 4
// as the generic body does.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/oscillators/ZOscillatorState.h"

using ZPhaseRampFKernel = double(float* out, double phase, double step, int32_t count);
using ZPhaseRampSyncFKernel = double(float* out, const float* sync, float* lastSync, double phase,
                                     double step, int32_t count, int32_t hold, int32_t shift);
using ZWavetableOscillatorFKernel = double(const ZOscillatorState& state, float* out, double phase,
                                           double step, int32_t count);
using ZWavetableOscillatorDKernel = double(const ZOscillatorState& state, double* out, double phase,
                                           double step, int32_t count);
using ZWavetableOneShotFKernel = double(const ZOscillatorState& state, float* out, double start, double step,
                                        int32_t count, double limit);
using ZWavetableOneShotDKernel = double(const ZOscillatorState& state, double* out, double start, double step,
                                        int32_t count, double limit);
using ZOscillatorType0FKernel = void(const ZOscillatorState& state, float* out, const float* phases,
                                     int32_t count);
using ZOscillatorType0DKernel = void(const ZOscillatorState& state, double* out, const float* phases,
                                     int32_t count);

// The kernels of the transformation types 1 to 29 (state, out, phases, shape,
// shift, count, cubic): the shape parameter of sample i is shape[i >> shift]
// (shift 0: one per sample; 30: one for the block), and every table read of
// a call interpolates cubically when cubic is set, else linearly. They
// register in the type table of dsp/oscillators/ZOscillatorTypes.cpp.
using ZOscillatorTypeKernel = void(const ZOscillatorState& state, float* out, const float* phases,
                                   const float* shape, int32_t shift, int32_t count, bool cubic);

#define TZ_OSCILLATOR_KERNELS(X)                                                                             \
    X(ZPhaseRampFKernel, PhaseRampF)                                                                         \
    X(ZPhaseRampSyncFKernel, PhaseRampSyncF)                                                                 \
    X(ZWavetableOscillatorFKernel, WavetableOscillatorLinearF)                                               \
    X(ZWavetableOscillatorFKernel, WavetableOscillatorCubicF)                                                \
    X(ZWavetableOscillatorDKernel, WavetableOscillatorLinearD)                                               \
    X(ZWavetableOscillatorDKernel, WavetableOscillatorCubicD)                                                \
    X(ZWavetableOneShotFKernel, WavetableOneShotLinearF)                                                     \
    X(ZWavetableOneShotDKernel, WavetableOneShotLinearD)                                                     \
    X(ZOscillatorType0FKernel, OscillatorType0)                                                              \
    X(ZOscillatorType0FKernel, OscillatorType0B)                                                             \
    X(ZOscillatorType0DKernel, OscillatorType0D)                                                             \
    X(ZOscillatorType0DKernel, OscillatorType0BD)

#define TZ_OSCILLATOR_EXTERN(Type, Name) extern ZKernel<Type> Name;
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_EXTERN)
#undef TZ_OSCILLATOR_EXTERN

#define TZ_OSCILLATOR_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_BODY)
}
namespace kernels::avx2 {
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_BODY)
}
namespace kernels::avx512 {
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_BODY)
}
#undef TZ_OSCILLATOR_BODY
