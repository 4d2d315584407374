/*
 * Provides the portable bodies for extremes, sums and distances, and connects each kernel to its
 * generic and AVX2 bodies. The small policy struct fixes how a running value meets the next term,
 * which decides the outcome for NaN, ties and signed zeros.
 */
#include "dsp/ZSums.h"

#include "dsp/ZDistances.h"

namespace kernels::generic {
namespace {

// Keep the running value when it wins, else take the term; the floor only
// when the element is not above it (so a NaN element counts as the floor).
struct ReduceOrder {
    // Operand order matters because a comparison with NaN is false and selects t. Min(3, NaN) is
    // NaN, but a following Min(NaN, 5) is 5, so the 3 is forgotten. Max behaves the same way, and
    // on a tie both return t.
    template <class T> static T Min(T r, T t) { return r < t ? r : t; }
    template <class T> static T Max(T r, T t) { return r > t ? r : t; }
    // A NaN floor also fails the comparison and is therefore returned for every element.
    template <class T> static T Floor(T v, T floor) { return v > floor ? v : floor; }
    static double AddSquare(double r, double x) {
        // The square is rounded to double on its own before it is added; folding both into one
        // expression would permit a fused multiply-add with different last bits.
        const double square = x * x;
        return r + square;
    }
};

#include "dsp/ZReductionLoops.inc"

} // namespace

#include "dsp/ZSumsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(MinAbsDifferenceF);
TZ_KERNEL_GENERIC_AVX2(MinAbsDifferenceD);
TZ_KERNEL_GENERIC_AVX2(MaxAbsDifferenceF);
TZ_KERNEL_GENERIC_AVX2(MaxAbsDifferenceD);
TZ_KERNEL_GENERIC_AVX2(MaxRatioF);
TZ_KERNEL_GENERIC_AVX2(MaxRatioD);
TZ_KERNEL_GENERIC_AVX2(SumF);
TZ_KERNEL_GENERIC_AVX2(SumD);
TZ_KERNEL_GENERIC_AVX2(SumAbsF);
TZ_KERNEL_GENERIC_AVX2(SumAbsD);
TZ_KERNEL_GENERIC_AVX2(SumAbsProductF);
TZ_KERNEL_GENERIC_AVX2(SumAbsProductD);
TZ_KERNEL_GENERIC_AVX2(SumAbsProductWideF);
TZ_KERNEL_GENERIC_AVX2(SumAbsProductWideD);

// The kernels from here down are not declared in dsp/ZSums.h; their declarations come through
// dsp/ZDistances.h, so a change of signature has to be made there.
TZ_KERNEL_GENERIC_AVX2(AbsDistanceF);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceD);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceFlooredF);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceFlooredD);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceWideF);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceWideD);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceFlooredWideF);
TZ_KERNEL_GENERIC_AVX2(AbsDistanceFlooredWideD);
TZ_KERNEL_GENERIC_AVX2(SquaredDistanceF);
TZ_KERNEL_GENERIC_AVX2(SquaredDistanceD);
TZ_KERNEL_GENERIC_AVX2(SquaredDistanceFlooredF);
TZ_KERNEL_GENERIC_AVX2(SquaredDistanceFlooredD);
TZ_KERNEL_GENERIC_AVX2(CubedDistanceF);
TZ_KERNEL_GENERIC_AVX2(CubedDistanceD);
TZ_KERNEL_GENERIC_AVX2(CubedDistanceFlooredF);
TZ_KERNEL_GENERIC_AVX2(CubedDistanceFlooredD);
TZ_KERNEL_GENERIC_AVX2(FourthPowerDistanceF);
TZ_KERNEL_GENERIC_AVX2(FourthPowerDistanceD);
TZ_KERNEL_GENERIC_AVX2(FourthPowerDistanceFlooredF);
TZ_KERNEL_GENERIC_AVX2(FourthPowerDistanceFlooredD);
TZ_KERNEL_GENERIC_AVX2(PowerDistanceF);
TZ_KERNEL_GENERIC_AVX2(PowerDistanceD);
TZ_KERNEL_GENERIC_AVX2(PowerDistanceFlooredF);
TZ_KERNEL_GENERIC_AVX2(PowerDistanceFlooredD);
