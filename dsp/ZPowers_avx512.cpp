#include "dsp/ZKernelAvx512.h"
#include "dsp/ZPowers.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZPowersWide.inc"
} // namespace

#include "dsp/ZPowersBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
