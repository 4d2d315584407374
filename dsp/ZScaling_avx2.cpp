#include "dsp/ZKernelAvx2.h"
#include "dsp/ZScaling.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZScalingWide.inc"
} // namespace

#include "dsp/ZScalingBodies.inc"

} // namespace kernels::avx2
