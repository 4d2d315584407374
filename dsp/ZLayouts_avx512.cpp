#include "dsp/ZKernelAvx512.h"
#include "dsp/ZLayouts.h"
#include "platform/perf/VectorOps.h"

// The stride loops in the AVX-512 encoding; each output is one element moved
// or added, so they compute what the other bodies compute.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZStrideWide.inc"
} // namespace

TZ_STRIDE_DEFINE(F, float)
TZ_STRIDE_DEFINE(D, double)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
