#include "dsp/ZKernelAvx2.h"
#include "dsp/ZMovingWindows.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZMovingWindowsWide.inc"
} // namespace

#include "dsp/ZMovingWindowBodies.inc"

} // namespace kernels::avx2
