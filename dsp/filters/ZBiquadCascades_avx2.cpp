#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZBiquadCascades.h"
#include "dsp/filters/ZFilterSections.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
#include "dsp/filters/ZBiquadCascadesWide.inc"
} // namespace kernels::avx2
