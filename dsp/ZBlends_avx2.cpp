#include "dsp/ZBlends.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZBlendsWide.inc"
} // namespace

#include "dsp/ZBlendsBodies.inc"

} // namespace kernels::avx2
