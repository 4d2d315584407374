#include "dsp/ZKernelAvx2.h"
#include "dsp/ZProducts.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZProductsWide.inc"
} // namespace

#include "dsp/ZProductsBodies.inc"

} // namespace kernels::avx2
