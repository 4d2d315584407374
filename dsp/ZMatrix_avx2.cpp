#include "dsp/ZKernelAvx2.h"
#include "dsp/ZMatrix.h"

namespace kernels::avx2 {
namespace {
#include "dsp/ZMatrixWide.inc"
} // namespace

#include "dsp/ZMatrixBodies.inc"

} // namespace kernels::avx2
