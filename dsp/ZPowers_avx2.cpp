#include "dsp/ZKernelAvx2.h"
#include "dsp/ZPowers.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZPowersWide.inc"
} // namespace

#include "dsp/ZPowersBodies.inc"

} // namespace kernels::avx2
