#include "dsp/ZClamps.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZClampsWide.inc"
} // namespace

#include "dsp/ZClampsBodies.inc"

} // namespace kernels::avx2
