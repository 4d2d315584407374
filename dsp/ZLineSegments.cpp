/*
 * Builds the segment bodies from a shared include, with a MulAdd that rounds the product before
 * adding, unlike the AVX2 build.
 */
#include "dsp/ZLineSegments.h"

#include "dsp/ZScaling.h"

namespace kernels::generic {
namespace {

double MulAdd(double a, double b, double c) {
    const double product = a * b;
    return product + c;
}

} // namespace

#include "dsp/ZLineSegmentBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(ControlPointT7RangeD);
TZ_KERNEL_GENERIC_AVX2(ControlPointT7MapD);
TZ_KERNEL_GENERIC_AVX2(ControlPointT8RangeD);
