/*
 * Supplies the scalar arithmetic and block copies for the linear upsampler, ahead of the included
 * history loops. The kernels are then bound to generic and AVX2 bodies.
 */
#include "dsp/ZHistory.h"

#include "platform/perf/VectorOps.h"

namespace kernels::generic {
namespace {

// Both products rounded, then the sum.
double UpsampleOne(double p, double v, double previousWeight, double currentWeight) {
    const double a = previousWeight * p;
    const double b = currentWeight * v;
    return a + b;
}

// Blends in double and narrows only on the store. With factor 4, previous weights 0.75, 0.5, 0.25,
// 0 and their complements, p = 0 and v = 4 give 1, 2, 3, 4.
template <class T>
void UpsampleGroup(T* dst, double p, double v, const double* previousWeights, const double* currentWeights,
                   int32_t factor) {
    for (int32_t j = 0; j < factor; ++j)
        dst[j] = (T)UpsampleOne(p, v, previousWeights[j], currentWeights[j]);
}

// The platform copy takes the source first, so the arguments swap places here.
void UpsampleCopy(float* dst, const float* src, int32_t count) {
    platform::VectorCopyF(src, dst, count);
}
void UpsampleCopy(double* dst, const double* src, int32_t count) {
    platform::VectorCopyD(src, dst, count);
}

#include "dsp/ZHistoryLoops.inc"

} // namespace

#include "dsp/ZHistoryBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(RunningSumF);
TZ_KERNEL_GENERIC_AVX2(RunningSumD);
TZ_KERNEL_GENERIC_AVX2(FirstDifferenceF);
TZ_KERNEL_GENERIC_AVX2(FirstDifferenceD);
TZ_KERNEL_GENERIC_AVX2(SecondDifferenceF);
TZ_KERNEL_GENERIC_AVX2(SecondDifferenceD);
TZ_KERNEL_GENERIC_AVX2(UpsampleLinearF);
TZ_KERNEL_GENERIC_AVX2(UpsampleLinearD);
