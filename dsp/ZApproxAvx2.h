#pragma once
// Vector approximations of sine, natural logarithm and exponential for AVX2
// kernel bodies, 8 floats or 4 doubles a vector. Include only from
// *_avx2.cpp units (internal linkage, see dsp/ZKernel.h). Each name is
// overloaded by vector type, here and in dsp/ZApproxAvx512.h, so a wide body
// written once over VecOf<T>::Type calls the one of its set.
//
// SineApprox   octant reduction by 4/pi with pi/4 in three parts, then the
//              sine or cosine polynomial by the octant. CosineApprox (float)
//              takes the same reduction with the other polynomial (same
//              bound). |error| < 1e-7 for |s| <= 1000 (float). Arguments whose octant count leaves the
//              32-bit range give +-0 when the block also holds such a finite
//              argument (float: every such lane, NaN and infinities too;
//              double: the finite ones only); otherwise NaN for NaN/inf.
// LogApprox    mantissa in [sqrt(1/2), sqrt(2)) and a polynomial (float) or
//              rational function (double); -inf for zeros and subnormals,
//              +inf for +inf, NaN for negative numbers and -inf (a quiet NaN
//              with payload 0x101), a NaN argument passes through.
// ExpApprox    2^n times a Taylor polynomial of the reduced argument;
//              arguments beyond +-87.3 (float) or +-708.39 (double) give 0 or
//              +inf, NaN passes through.
// Special values are fixed up only when some lane of the vector needs it.
// The bodies are dsp/ZApproxWide.inc's, over VecF and VecD.

#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

[[maybe_unused]] __m256 SF(float v) {
    return _mm256_set1_ps(v);
}

#include "dsp/ZApproxWide.inc"

} // namespace
} // namespace kernels::avx2
