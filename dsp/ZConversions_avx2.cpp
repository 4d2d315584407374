#include "dsp/ZChainAvx2.h"
#include "dsp/ZConversions.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZConversionsWide.inc"
} // namespace

#include "dsp/ZConversionsBodies.inc"

} // namespace kernels::avx2
