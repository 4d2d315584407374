#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSigns.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZSignsWide.inc"
} // namespace

#include "dsp/ZSignsBodies.inc"

} // namespace kernels::avx2
