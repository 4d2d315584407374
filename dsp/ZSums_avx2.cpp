#include "dsp/ZDistances.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSums.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZSumsWide.inc"
} // namespace

#include "dsp/ZSumsBodies.inc"

} // namespace kernels::avx2
