/*
 * Builds the same segment bodies with a fused MulAdd, which rounds once, after the addition.
 */
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZLineSegments.h"
#include "dsp/ZScaling.h"

namespace kernels::avx2 {
namespace {

double MulAdd(double a, double b, double c) {
    return __builtin_fma(a, b, c);
}

} // namespace

#include "dsp/ZLineSegmentBodies.inc"

} // namespace kernels::avx2
