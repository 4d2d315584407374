#include "dsp/ZKernelAvx512.h"
#include "dsp/ZRounding.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZRoundingWide.inc"
} // namespace

#include "dsp/ZRoundingBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
