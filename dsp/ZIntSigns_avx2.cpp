#include "dsp/ZIntSigns.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZIntSignsWide.inc"
} // namespace

#include "dsp/ZIntSignsBodies.inc"

} // namespace kernels::avx2
