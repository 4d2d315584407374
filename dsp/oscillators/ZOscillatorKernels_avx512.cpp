#include "dsp/oscillators/ZOscillatorKernels.h"
#include "dsp/oscillators/ZWavetableLookupAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
#include "dsp/oscillators/ZOscillatorBodies.inc"
} // namespace kernels::TZ_AVX512_NAMESPACE
