#include "dsp/ZKernelAvx512.h"
#include "dsp/ZSearch.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZSearchScan.inc"
} // namespace

#include "dsp/ZSearchBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
