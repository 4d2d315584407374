#include "dsp/ZIntLayouts.h"
#include "dsp/ZKernelAvx512.h"
#include "platform/perf/VectorOps.h"

// The integer stride loops in the AVX-512 encoding; each output is one word
// moved, scaled or added, so they compute what the other bodies compute.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

template <class T> int32_t DecimateByTwo(T*, const T*, int32_t, bool) {
    return 0;
}

#include "dsp/ZStrideLoops.inc"

} // namespace

TZ_STRIDE_DEFINE(I32, int32_t)
TZ_STRIDE_DEFINE(I64, int64_t)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
