#include "dsp/ZConvolution.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZConvolutionWide.inc"
} // namespace

#include "dsp/ZConvolutionBodies.inc"

} // namespace kernels::avx2
