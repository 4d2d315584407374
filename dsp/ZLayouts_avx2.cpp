#include "dsp/ZKernelAvx2.h"
#include "dsp/ZLayouts.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZLayoutsWide.inc"
} // namespace

#include "dsp/ZLayoutsBodies.inc"

} // namespace kernels::avx2
