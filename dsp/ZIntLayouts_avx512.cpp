/*
 * Expands TZ_STRIDE_DEFINE for 32-bit and 64-bit integers inside the namespace that
 * TZ_AVX512_NAMESPACE names.
 */
#include "dsp/ZIntLayouts.h"
#include "dsp/ZKernelAvx512.h"
#include "platform/perf/VectorOps.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZStrideWide.inc"
} // namespace

TZ_STRIDE_DEFINE(I32, int32_t)
TZ_STRIDE_DEFINE(I64, int64_t)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
