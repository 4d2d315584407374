#include "dsp/ZDeltaCoding.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZDeltaCodingWide.inc"
} // namespace

#include "dsp/ZDeltaCodingBodies.inc"

} // namespace kernels::avx2
