#include "dsp/ZConvolution.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZConvolutionWide.inc"
} // namespace

#include "dsp/ZConvolutionBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
