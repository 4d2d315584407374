#pragma once
// Exponentials over arrays, in single precision.
//
//   ComplexExpF(dst, src, count)   count pairs (a, b) -> (e cos b, e sin b),
//                                  e = exp(a), each product rounded to float
//   SpectralTiltF(dst, src, count, dbPerOctave, sampleRate)
//                                  dst[i] = src[i] max(r_i, 1)^g with
//                                  g = dbPerOctave log2(10) / 20 (float) and
//                                  r_i = i sampleRate / (40 count), the bin's
//                                  frequency over 20 Hz: dbPerOctave decibels
//                                  per octave above 20 Hz, exactly 1 at and
//                                  below it
//
// dst may be src. The generic bodies call the maths library (expf, sinf,
// cosf, logf) for every element. The wide bodies do whole groups with vector
// approximations and the last few elements as the generic body does, so they
// agree with it to a few units in the last place for ordinary inputs:
// - ComplexExpF through ComplexExpGroupsAVX2 / ComplexExpGroupsAVX512;
// - SpectralTiltF in groups of 8 and 4 (AVX-512: 16, 8 and 4) with a
//   logarithm for x >= 1 (log 1 = 0 exactly) and the exponential below.
// Exponential of the groups: n = rint(x log2 e), r = x - n ln 2 (ln 2 in two
// parts), e^r by its Taylor series to degree 7. AVX2 builds 2^n in the
// exponent field and gives +inf for x >= 87.3 and 0 for x <= -87.3; AVX-512
// scales by 2^n in the processor, so it overflows and underflows where
// single precision does. NaN stays NaN.
// Sine and cosine of the groups: an octant count j = trunc(|b| 4/pi) + 1
// rounded down to even, |b| - j pi/4 (pi/4 in three parts), a sine and a
// cosine polynomial exchanged and signed by bits 1 and 2 of j. Where |b| 4/pi
// leaves the 32-bit range (about 1.69e9) and b is finite, the sine is +-0
// with b's sign and the cosine 1, where the maths library reduces exactly.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZComplexExpKernel = void(float* dst, const float* src, int32_t count);
using ZSpectralTiltKernel = void(float* dst, const float* src, int32_t count, double dbPerOctave,
                                 double sampleRate);

extern ZKernel<ZComplexExpKernel> ComplexExpF;
extern ZKernel<ZSpectralTiltKernel> SpectralTiltF;

// out[i] = in[i] expf(k logf(base[i])) for base[i] > 1, else in[i] (a factor
// of exactly 1, also for a NaN base); the maths library per element. The
// generic body of SpectralTiltF applies it block by block.
void MultiplyByClampedPower(const float* k, float* out, const float* in, const float* base, int32_t count);

// The largest number of bins SpectralTiltF forms ratios for at once (on the
// stack).
constexpr int32_t kSpectralTiltBlock = 1024;

namespace kernels::generic {
ZComplexExpKernel ComplexExpF;
ZSpectralTiltKernel SpectralTiltF;
} // namespace kernels::generic
namespace kernels::avx2 {
ZComplexExpKernel ComplexExpF;
ZSpectralTiltKernel SpectralTiltF;
// The block step of the complex exponential: from the float index *done
// while at least 8 floats remain before end (the number of floats), groups
// of 4 pairs; returns the index reached and stores it in *done when at least
// one group was done. Fewer than 8 floats: nothing.
int32_t ComplexExpGroupsAVX2(float* dst, const float* src, int32_t* done, int32_t end);
} // namespace kernels::avx2
namespace kernels::avx512 {
ZComplexExpKernel ComplexExpF;
ZSpectralTiltKernel SpectralTiltF;
// As ComplexExpGroupsAVX2, with groups of 8 pairs while 16 floats remain,
// then of 4 pairs.
int32_t ComplexExpGroupsAVX512(float* dst, const float* src, int32_t* done, int32_t end);
} // namespace kernels::avx512
