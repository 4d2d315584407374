#include "dsp/ZChainAvx2.h"
#include "dsp/ZGainRamps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZGainRampsWide.inc"
} // namespace

#include "dsp/ZGainRampsBodies.inc"

} // namespace kernels::avx2
