#include "dsp/ZIntArithmetic.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZWrapping.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZIntArithmeticWide.inc"
} // namespace

#include "dsp/ZIntArithmeticBodies.inc"

} // namespace kernels::avx2
