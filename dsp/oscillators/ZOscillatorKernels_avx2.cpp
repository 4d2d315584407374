#include "dsp/oscillators/ZOscillatorKernels.h"
#include "dsp/oscillators/ZWavetableLookupAvx2.h"

namespace kernels::avx2 {
#include "dsp/oscillators/ZOscillatorBodies.inc"
} // namespace kernels::avx2
