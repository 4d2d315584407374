#include "dsp/ZClamps.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZClampsWide.inc"
} // namespace

#include "dsp/ZClampsBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
