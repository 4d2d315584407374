/*
 * Compiles the shared oscillator bodies against the generic table lookup, then defines each listed
 * kernel over its three bodies.
 */
#include "dsp/oscillators/ZOscillatorKernels.h"

#include "dsp/oscillators/ZWavetableLookupGeneric.h"

namespace kernels::generic {
#include "dsp/oscillators/ZOscillatorBodies.inc"
} // namespace kernels::generic

#define TZ_OSCILLATOR_DEFINE(Type, Name) TZ_KERNEL_GENERIC_AVX2_AVX512(Name);
TZ_OSCILLATOR_KERNELS(TZ_OSCILLATOR_DEFINE)
#undef TZ_OSCILLATOR_DEFINE
