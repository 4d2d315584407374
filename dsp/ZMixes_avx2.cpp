#include "dsp/ZKernelAvx2.h"
#include "dsp/ZMixes.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZMixesWide.inc"
} // namespace

#include "dsp/ZMixBodies.inc"

} // namespace kernels::avx2
