#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRounding.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZRoundingWide.inc"
} // namespace

#include "dsp/ZRoundingBodies.inc"

} // namespace kernels::avx2
