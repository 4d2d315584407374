#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSampleRules.h"
#include "dsp/ZSamples.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZSamplesWide.inc"
} // namespace

#include "dsp/ZSamplesBodies.inc"

} // namespace kernels::avx2
