#include "dsp/ZIntConversions.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZWrapping.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZIntConversionsWide.inc"
} // namespace

#include "dsp/ZIntConversionsBodies.inc"

} // namespace kernels::avx2
