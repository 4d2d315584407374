#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZRampsWide.inc"
} // namespace

#include "dsp/ZRampsBodies.inc"

} // namespace kernels::avx2
