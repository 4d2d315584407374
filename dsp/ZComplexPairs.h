#pragma once
// Kernels on interleaved pairs: element 2i is the real part (or x) of pair i,
// element 2i + 1 the imaginary part (or y). count is the number of pairs;
// real arrays r hold one factor per pair. Each pair (and its factor) is read
// whole before it is written, so dst may be any source, and x may be w.
//
//   ComplexScaleByReal (dst, x, r, count)        dst = x r[i]
//   ComplexMixByReal   (dst, x, r, count, a, b)  q = r[i] b; dst = dst a + x q
//   ComplexMultiply    (dst, x, w, count)        dst = x conj(w) = (xr wr + xi wi, xi wr - xr wi)
//   AddComplexMultiply (dst, x, w, count)        dst += x conj(w)
//   NormalizeVectors2  (dst, x, count)           dst = x / sqrt(max(xr^2 + xi^2, 1e-10))
//   RotateComplex90    (dst, x, count)           dst = (-xi, xr) = x i
//
// The product always takes the conjugate of w: with x = w every pair becomes
// (|x|^2, 0). The normalisation floors the squared length at 1e-10 (a float
// constant in the F form), so a zero vector stays (0, 0) and no vector is
// scaled by more than 1e5. NormalizeVectors2D multiplies by 1 / sqrt(s),
// exact; NormalizeVectors2F by k = r (-0.5) (s r r - 3) from the processor's
// reciprocal square root estimate r of s (one Newton step, about 22 bits).
// The quarter turn flips the sign bit of the new real part (0 becomes -0).
//
// The AVX2 body (which serves AVX-512 processors too) fuses x q onto dst a,
// xi wi onto the rounded xr wr, xi wr with the rounded -(xr wi), and
// s r r - 3; results may differ from the generic body in the last bit.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZComplexByRealKernel = void(T* dst, const T* x, const T* r, int32_t count);
template <class T>
using ZComplexMixByRealKernel = void(T* dst, const T* x, const T* r, int32_t count, T a, T b);
template <class T> using ZComplexPairKernel = void(T* dst, const T* x, int32_t count);

extern ZKernel<ZComplexByRealKernel<float>> ComplexScaleByRealF;
extern ZKernel<ZComplexByRealKernel<double>> ComplexScaleByRealD;
extern ZKernel<ZComplexMixByRealKernel<float>> ComplexMixByRealF;
extern ZKernel<ZComplexMixByRealKernel<double>> ComplexMixByRealD;
// w in place of r: the second pair array.
extern ZKernel<ZComplexByRealKernel<float>> ComplexMultiplyF;
extern ZKernel<ZComplexByRealKernel<double>> ComplexMultiplyD;
extern ZKernel<ZComplexByRealKernel<float>> AddComplexMultiplyF;
extern ZKernel<ZComplexByRealKernel<double>> AddComplexMultiplyD;
extern ZKernel<ZComplexPairKernel<float>> NormalizeVectors2F;
extern ZKernel<ZComplexPairKernel<double>> NormalizeVectors2D;
extern ZKernel<ZComplexPairKernel<float>> RotateComplex90F;
extern ZKernel<ZComplexPairKernel<double>> RotateComplex90D;

#define TZ_COMPLEX_BODIES                                                                                    \
    ZComplexByRealKernel<float> ComplexScaleByRealF, ComplexMultiplyF, AddComplexMultiplyF;                  \
    ZComplexByRealKernel<double> ComplexScaleByRealD, ComplexMultiplyD, AddComplexMultiplyD;                 \
    ZComplexMixByRealKernel<float> ComplexMixByRealF;                                                        \
    ZComplexMixByRealKernel<double> ComplexMixByRealD;                                                       \
    ZComplexPairKernel<float> NormalizeVectors2F, RotateComplex90F;                                          \
    ZComplexPairKernel<double> NormalizeVectors2D, RotateComplex90D;

namespace kernels::generic {
TZ_COMPLEX_BODIES
}
namespace kernels::avx2 {
TZ_COMPLEX_BODIES
}
#undef TZ_COMPLEX_BODIES
