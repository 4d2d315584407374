#include "dsp/ZKernelAvx2.h"
#include "dsp/ZStereo.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZStereoWide.inc"
} // namespace

#include "dsp/ZStereoBodies.inc"

} // namespace kernels::avx2
