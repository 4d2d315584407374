#include "dsp/oscillators/ZPhaseBendLanesAvx2.h"
#include "dsp/oscillators/ZWaveTransformScalar.h"
#include "dsp/oscillators/ZWaveTransforms.h"
// Of the lookup header only the table reads serve here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/oscillators/ZWavetableLookupAvx2.h"
#pragma GCC diagnostic pop

namespace kernels::avx2 {
// The shaping functions first: the type kernels call them.
#include "dsp/oscillators/ZWaveTransformsWide.inc"

#include "dsp/oscillators/ZWaveTransformBodies.inc"
} // namespace kernels::avx2
