#include "dsp/ZBoundedRamps.h"
#include "dsp/ZKernelAvx2.h"

// Each element depends on the one before through the running value and the
// limit test, so the AVX2 body is the same sequential loop.
namespace kernels::avx2 {
namespace {
#include "dsp/ZBoundedRampLoops.inc"
} // namespace

#include "dsp/ZBoundedRampBodies.inc"

} // namespace kernels::avx2
