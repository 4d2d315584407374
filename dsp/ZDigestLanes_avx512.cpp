// GCC 12's 512-bit unpacks start from an undefined vector on purpose, which
// its own uninitialized-use check then reports at every inlined use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "dsp/ZDigestLanes.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZDigestLanesWide.inc"
} // namespace

#include "dsp/ZDigestLanesBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
#pragma GCC diagnostic pop
