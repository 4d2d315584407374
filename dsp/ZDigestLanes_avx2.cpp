#include "dsp/ZDigestLanes.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZDigestLanesWide.inc"
} // namespace

#include "dsp/ZDigestLanesBodies.inc"

} // namespace kernels::avx2
