#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSincInterpolation.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZSincInterpolationWide.inc"
} // namespace

#include "dsp/ZSincInterpolationBodies.inc"

} // namespace kernels::avx2
