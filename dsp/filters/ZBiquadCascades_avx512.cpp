#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZBiquadCascades.h"
#include "dsp/filters/ZFilterSections.h"
#include "platform/perf/VectorOps.h"

// Exactly the AVX2 bodies' operations.
namespace kernels::TZ_AVX512_NAMESPACE {
#include "dsp/filters/ZBiquadCascadesWide.inc"
} // namespace kernels::TZ_AVX512_NAMESPACE
