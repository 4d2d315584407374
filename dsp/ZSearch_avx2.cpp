#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSearch.h"

// The scan stops at the first match and reads nothing past it, so the AVX2
// body is the same loop in the wider encoding.
namespace kernels::avx2 {
namespace {
#include "dsp/ZSearchScan.inc"
} // namespace

#include "dsp/ZSearchBodies.inc"

} // namespace kernels::avx2
