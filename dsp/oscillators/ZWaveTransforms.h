#pragma once
// The oscillator types that mirror the reading position, blend or flip the
// waveform, transform its amplitude or read it through itself: 14 to 23 and
// 25 to 29 of RenderOscillatorType, with the functions they are made of.
//
// Shaping functions take the argument list of dsp/oscillators/ZPhaseBends.h
// (out, phases, shape, index, shift, count; s = shape[(index + i) >> shift]).
// All in single precision; t = |2 phi - 1|:
//   BendPhaseType14   knee d = 0.98 s + 0.01: 0.5 t / d up to d, then
//                     0.5 + 0.5 (t - d) / (0.99 - 0.98 s)
//   BendPhaseType15   the power bend of type 2 applied to t, at most 1
//   BendPhaseType16   phi below s, else max(0, 1 - phi)
//   QuantizePhaseType23  x = 100 s^2 + 2: floor(phi x) / x
// The next take the table's values in out and change them in place (the
// phases are read by type 18 only):
//   FlipSignType18    the sign bit flipped unless s >= phi (NaN flips)
//   ApplyInvertType19 w below 2 s - 1 passes, else 2 s - w
//   ApplyMaximizeType20  max(w, 2 s - 1)
//   ApplyZeroUnderType21 w where |w| >= s, else 0
//   ApplyPowerType22  |w|^e with w's sign (a zero gives +0),
//                     e = 2^(s 8.643856 - 4.321928) = 20^(2 s - 1)
//   WidenValueType28, WidenValueType29  g(w) = (clamp(w, -1, 1) + 1) d with
//                     d = 8 s^2 + 0.5 or 2 s^2 + 0.5
// Mixes (out, other, shape, index, shift, count), out holding a:
//   BlendReversedType17  a + (b - a) s
//   ModulateReversedType25  (b a - a) s + a
// RecursivePosition (out, values, count): u(v) = max(min(0.5 v + 0.5, 1), 0).
//
// Type kernels (ZOscillatorTypeKernel): 14, 15, 16 and 23 read the table at
// their positions in place; 18 to 22 read it at phi and transform the
// values; 17 and 25 mix the reading at phi with the one at max(0, 1 - phi),
// 26 and 27 with the reading at u(a) or u(table(u(a))), in chunks of 256
// samples through two arrays in the call's frame; 28 and 29 read the table
// once or twice more at g of the last reading, in place.
//
// Bodies: generic, AVX2 and AVX-512, with the blocks of the phase bends
// (groups of 4, 8 or 16, all but the last count mod 4 samples). They differ
// only in rounding: quotients of types 14 and 23 in blocks come from a
// refined reciprocal estimate (the second divisor of type 14 taken as 1 - d),
// single samples divide exactly; type 19's blocks turn a sample over as
// (1 - w) + (2 s - 1); the generic body forms type 22's exponent in blocks as
// (2 s - 1) 4.321928, where the wide bodies take e^(k ln |w|) with their
// vector approximations; the wide bodies fuse multiply-adds. Types 15 and 22
// call exp2 and pow for single samples in every body and for every sample
// in the generic one. A shape parameter or phase out of range, infinite or
// NaN gives unspecified values, never a read outside the table.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/oscillators/ZOscillatorKernels.h"
#include "dsp/oscillators/ZPhaseBends.h"

#define TZ_WAVE_TRANSFORM_KERNELS(X)                                                                         \
    X(ZPhaseBendKernel, BendPhaseType14)                                                                     \
    X(ZPhaseBendKernel, BendPhaseType15)                                                                     \
    X(ZPhaseBendKernel, BendPhaseType16)                                                                     \
    X(ZPhaseBendKernel, BlendReversedType17)                                                                 \
    X(ZPhaseBendKernel, FlipSignType18)                                                                      \
    X(ZPhaseBendKernel, ApplyInvertType19)                                                                   \
    X(ZPhaseBendKernel, ApplyMaximizeType20)                                                                 \
    X(ZPhaseBendKernel, ApplyZeroUnderType21)                                                                \
    X(ZPhaseBendKernel, ApplyPowerType22)                                                                    \
    X(ZPhaseBendKernel, QuantizePhaseType23)                                                                 \
    X(ZPhaseBendKernel, ModulateReversedType25)                                                              \
    X(ZPhaseWindowKernel, RecursivePosition)                                                                 \
    X(ZPhaseBendKernel, WidenValueType28)                                                                    \
    X(ZPhaseBendKernel, WidenValueType29)                                                                    \
    X(ZOscillatorTypeKernel, OscillatorType14)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType15)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType16)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType17)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType18)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType19)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType20)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType21)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType22)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType23)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType25)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType26)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType27)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType28)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType29)

#define TZ_WAVE_TRANSFORM_EXTERN(Type, Name) extern ZKernel<Type> Name;
TZ_WAVE_TRANSFORM_KERNELS(TZ_WAVE_TRANSFORM_EXTERN)
#undef TZ_WAVE_TRANSFORM_EXTERN

#define TZ_WAVE_TRANSFORM_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_WAVE_TRANSFORM_KERNELS(TZ_WAVE_TRANSFORM_BODY)
}
namespace kernels::avx2 {
TZ_WAVE_TRANSFORM_KERNELS(TZ_WAVE_TRANSFORM_BODY)
}
namespace kernels::avx512 {
TZ_WAVE_TRANSFORM_KERNELS(TZ_WAVE_TRANSFORM_BODY)
}
#undef TZ_WAVE_TRANSFORM_BODY
