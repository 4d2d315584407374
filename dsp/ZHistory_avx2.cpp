#include "dsp/ZHistory.h"
#include "dsp/ZKernelAvx2.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZHistoryWide.inc"
} // namespace

#include "dsp/ZHistoryBodies.inc"

} // namespace kernels::avx2
