#include "dsp/ZKernelAvx512.h"
#include "dsp/ZStereo.h"
#include "platform/perf/VectorOps.h"

// The AVX2 bodies' computation, sixteen floats or eight doubles a vector.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZStereoWide.inc"
} // namespace

#include "dsp/ZStereoBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
