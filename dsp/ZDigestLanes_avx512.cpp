#include "dsp/ZDigestLanes.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZDigestLanesWide.inc"
} // namespace

#include "dsp/ZDigestLanesBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
