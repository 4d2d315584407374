/*
 * Builds the portable bodies of the interleaved pair kernels from included loop text, with
 * PairArith declared ahead of it, and defines each kernel object with a generic and an AVX2 body.
 */
#include "dsp/ZComplexPairs.h"

#include <xmmintrin.h>

#include <cmath>

namespace kernels::generic {

namespace {

struct PairArith {
    template <class T> static T MulAdd(T a, T b, T c) {
        const T product = a * b;
        return product + c;
    }
    template <class T> static T MulSub(T a, T b, T c) {
        // The product is rounded before the subtraction: for floats a = b = 1 + 2^-12 and c = 1 +
        // 2^-11 the result is 0, where a fused step would give 2^-24.
        const T product = a * b;
        return product - c;
    }
    static double Sqrt(double x) { return std::sqrt(x); }
};

#include "dsp/ZComplexPairLoops.inc"

} // namespace

#include "dsp/ZComplexPairBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(ComplexScaleByRealF);
TZ_KERNEL_GENERIC_AVX2(ComplexScaleByRealD);
TZ_KERNEL_GENERIC_AVX2(ComplexMixByRealF);
TZ_KERNEL_GENERIC_AVX2(ComplexMixByRealD);
TZ_KERNEL_GENERIC_AVX2(ComplexMultiplyF);
TZ_KERNEL_GENERIC_AVX2(ComplexMultiplyD);
TZ_KERNEL_GENERIC_AVX2(AddComplexMultiplyF);
TZ_KERNEL_GENERIC_AVX2(AddComplexMultiplyD);
TZ_KERNEL_GENERIC_AVX2(NormalizeVectors2F);
TZ_KERNEL_GENERIC_AVX2(NormalizeVectors2D);
TZ_KERNEL_GENERIC_AVX2(RotateComplex90F);
TZ_KERNEL_GENERIC_AVX2(RotateComplex90D);
