#pragma once
// Oscillator blocks: one block of a wavetable oscillator of type 0 to 29.
//
//   RenderOscillatorBlock (state, type, out, phase, phaseStep, shapeStart,
//                          shapeStep, count, cubic)
//       type 0 runs WavetableOscillatorCubicF or ...LinearF and returns what
//       it returns. Any other type fills a phase array with PhaseRampF (whose
//       result the call returns) and a shape array, and hands both to
//       RenderOscillatorType. The shape array: with |shapeStep| >= 1e-10 one
//       entry per sample (shift 0), else one entry (shift 30); two or more
//       entries get v = shapeStart + shapeStep added up in double, rounded to
//       float and clamped to [0, 1]; a single entry gets shapeStart rounded,
//       unclamped. Scratch arrays up to 1,024 entries live on the stack,
//       larger ones come from ZBlockPool; blocks above 16 M samples go in
//       pieces of that size with the same results.
//   RenderOscillatorType (state, type, out, phases, shape, shift, count, cubic)
//       type 0: OscillatorType0B (cubic) or OscillatorType0 over the phases;
//       1 to 29: the type's kernel from the type table; any other type, and a
//       type whose kernel is not there, leaves out as it was.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/oscillators/ZOscillatorKernels.h"

constexpr int32_t kOscillatorTypeCount = 30;

double RenderOscillatorBlock(const ZOscillatorState& state, int32_t type, float* out, double phase,
                             double phaseStep, double shapeStart, double shapeStep, int32_t count,
                             bool cubic);

void RenderOscillatorType(const ZOscillatorState& state, uint32_t type, float* out, const float* phases,
                          const float* shape, int32_t shift, int32_t count, bool cubic);

// RenderOscillatorBlock with another function in the place of
// RenderOscillatorType, for tests that look at the arrays a block hands on.
using ZOscillatorTypeRenderer = void(const ZOscillatorState& state, uint32_t type, float* out,
                                     const float* phases, const float* shape, int32_t shift, int32_t count,
                                     bool cubic);
double RenderOscillatorBlockThrough(ZOscillatorTypeRenderer* render, const ZOscillatorState& state,
                                    int32_t type, float* out, double phase, double phaseStep,
                                    double shapeStart, double shapeStep, int32_t count, bool cubic);

// The kernel of a type from 1 to 29 in the type table; null for a type whose
// kernel is not built and for every other type.
ZKernel<ZOscillatorTypeKernel>* OscillatorTypeKernel(uint32_t type);

// A phase whose counter (see dsp/oscillators/ZOscillatorKernels.h) is
// exactly `counter`: long blocks restart the phase ramp from it piece by
// piece.
double PhaseOfExactCounter(uint32_t counter);
