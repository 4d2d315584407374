#pragma once
// The oscillator types that bend the reading position or multiply by a
// window or a synced sine: 1 to 13 and 24 of RenderOscillatorType, with the
// position and window functions they are made of.
//
// Position functions (out, phases, shape, index, shift, count) write the
// table position w of sample i from phi = phases[i] and the shape parameter
// s = shape[(index + i) >> shift] (shift 0: shape[index + i]); index is the
// sample's place in the caller's block, so pieces of a block read their own
// shape values. All in single precision:
//   BendPhaseSync     w = (1 + 15 s) phi
//   BendPhaseAsync    w = phi + 15 s phi^2
//   OffsetPhase       w = phi + s
//   BendPhaseType1    knee c = 0.98 s + 0.01: 0.5 phi / c up to c, then
//                     0.5 + 0.5 (phi - c) / (0.99 - 0.98 s)
//   BendPhaseType2    k = 2^|6 s - 3|: phi^k from s = 0.5 up, else
//                     max(0, 1 - (1 - phi)^k)
//   BendPhaseType3    a = 0.99 s + 0.01: phi / a up to a, then 0
//   BendPhaseType11   c = e^(8 s - 4): 0.5 (2 phi)^c up to 0.5, then
//                     min(1, 1 - 0.5 (2 - 2 phi)^c)
//   BendPhaseType13   c as type 1: phi / c below c, then
//                     1 + (phi - 1) / (0.99 - 0.98 s)
//   ApplySyncedSineType7 (same arguments) out[i] *= sin((15 s + 1)(2 pi phi))
// Windows (out, phases, count): out[i] *= g(phases[i]), the window taken at
// the oscillator's phase, not at the reading position:
//   ApplyEdgeWindow   0.5 - 0.5 cos(4 pi phi) below 0.25, the same of
//                     4 pi phi - 2 pi above 0.75, 1 between
//   ApplyHannWindow   0.5 - 0.5 cos(2 pi phi)
//
// Type kernels (ZOscillatorTypeKernel): 4, 5, 6 sync raw, edge-windowed and
// Hann-windowed; 8, 9, 10 the same on BendPhaseAsync; 1, 2, 3, 11, 13 their
// bends; 12 OffsetPhase; each then reads the table at w in place. 7 reads the
// table at phi and multiplies by the synced sine. 24 reads the table at phi
// and at phi + s and multiplies the two, in pieces of 256 samples.
//
// Bodies: generic, AVX2 and AVX-512; blocks of 4 (generic), 8 then 4 (AVX2),
// 16, 8 then 4 (AVX-512), then single samples. The bodies differ only in
// rounding: blocks divide through a reciprocal estimate refined by one
// Newton step (the second divisor of types 1 and 13 taken as 1 - c); the wide
// bodies fuse multiply-adds and take exponential, logarithm, sine and cosine
// from the vector approximations of dsp/ZApprox*.h in blocks, where the
// generic body calls the maths library; single samples evaluate the windows'
// cosine in double and round it before the product. A shape parameter
// outside 0..1 (a constant one reaches these kernels unclamped) gives
// unspecified positions, never a read outside the table.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/oscillators/ZOscillatorKernels.h"

using ZPhaseBendKernel = void(float* out, const float* phases, const float* shape, int32_t index,
                              int32_t shift, int32_t count);
using ZPhaseWindowKernel = void(float* out, const float* phases, int32_t count);

#define TZ_PHASE_BEND_KERNELS(X)                                                                             \
    X(ZPhaseBendKernel, BendPhaseSync)                                                                       \
    X(ZPhaseBendKernel, BendPhaseAsync)                                                                      \
    X(ZPhaseBendKernel, OffsetPhase)                                                                         \
    X(ZPhaseBendKernel, BendPhaseType1)                                                                      \
    X(ZPhaseBendKernel, BendPhaseType2)                                                                      \
    X(ZPhaseBendKernel, BendPhaseType3)                                                                      \
    X(ZPhaseBendKernel, BendPhaseType11)                                                                     \
    X(ZPhaseBendKernel, BendPhaseType13)                                                                     \
    X(ZPhaseBendKernel, ApplySyncedSineType7)                                                                \
    X(ZPhaseWindowKernel, ApplyEdgeWindow)                                                                   \
    X(ZPhaseWindowKernel, ApplyHannWindow)                                                                   \
    X(ZOscillatorTypeKernel, OscillatorType1)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType2)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType3)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType4)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType5)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType6)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType7)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType8)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType9)                                                                \
    X(ZOscillatorTypeKernel, OscillatorType10)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType11)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType12)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType13)                                                               \
    X(ZOscillatorTypeKernel, OscillatorType24)

#define TZ_PHASE_BEND_EXTERN(Type, Name) extern ZKernel<Type> Name;
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_EXTERN)
#undef TZ_PHASE_BEND_EXTERN

#define TZ_PHASE_BEND_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_BODY)
}
namespace kernels::avx2 {
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_BODY)
}
namespace kernels::avx512 {
TZ_PHASE_BEND_KERNELS(TZ_PHASE_BEND_BODY)
}
#undef TZ_PHASE_BEND_BODY
