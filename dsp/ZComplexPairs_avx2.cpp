#include "dsp/ZComplexPairs.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZComplexPairsWide.inc"
} // namespace

#include "dsp/ZComplexPairBodies.inc"

} // namespace kernels::avx2
