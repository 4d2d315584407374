#pragma once
// Stereo pan and width of a pair held as two planar channel arrays. Every
// kernel takes outLeft, outRight, inLeft, inRight and the frame count first;
// each output may be the same array as either input (a frame reads all it
// needs before it writes). add (any non-zero byte) adds the result to the
// outputs instead of storing it; gains, when not null, weights each input
// frame first (L = inLeft[i] * gains[i], R = inRight[i] * gains[i]).
//
// Pan: from gain g and pan p four coefficients, inLeft/inRight to outLeft
// (cLL, cRL) and to outRight (cLR, cRR):
//   p < 0:  cLL = g, cRL = -g p, cLR = 0, cRR = (1 + p) g
//   p >= 0: cLL = (1 - p) g, cRL = 0, cLR = p g, cRR = g
// and yL = cLL L + cRL R, yR = cLR L + cRR R. Pan and width are not clamped.
//
//   StereoPan        (..., gain, pan, add, gains)
//   StereoPanRamp    (..., gain, gainStep, pan, panStep, add, gains)
//                    coefficients per frame from running values, each step
//                    added after the frame
//   StereoPanLaw     (..., gain, pan, edgeGain, add, gains)
//                    coefficients times s = 1 + (edgeGain - 1) |pan|
//   StereoPanLawRamp (..., gain, gainStep, pan, panStep, edgeGain, edgeStep, add, gains)
//                    the F form scales the two sums by s, the D form the
//                    coefficients
//   StereoPanWidth   (..., gain, pan, width, add, gains)
//                    f = 0.5 width^2 + 0.5, k = 0.5 / sqrt(f), a = (1 - width) k,
//                    b = (1 + width) k; the width matrix (L, R) -> (b L + a R,
//                    a L + b R) ahead of the pan, both folded into one matrix.
//                    The F form takes k from the processor's reciprocal
//                    square root estimate r refined by one Newton step,
//                    k = r (-0.5) 0.5 (f r r - 3), about 22 correct bits.
//
// The D forms compute with double samples but round every coefficient to
// single precision first (per frame in the ramps); the law factor s comes
// from edgeGain and |pan| rounded to single precision, in single precision,
// as do its products with the coefficients; StereoPanWidthD forms k, a, b
// and the folded matrix in single precision.
//
// Width (StereoWidth, StereoWidthRamp: ..., width[, widthStep], normalise):
// g = 0.5, or with normalise g = 0.5 / sqrt(0.5 w^2 + 0.5); wPlus = (1 + w) g,
// wMinus = (1 - w) g; outLeft = inLeft wPlus + inRight wMinus, outRight =
// inRight wPlus + inLeft wMinus. The fixed kernels copy when |width - 1| <
// 1e-10 (the F form forms width - 1 in single precision), skipping an output
// that is its input. StereoWidthF normalises with the refined estimate
// e of d = 0.5 w^2 + 0.5: g = 0.5 (0.5 e (3 - d e^2)). The ramps have no copy
// path: per frame an exact gain in double from the running width (double,
// step added after each frame), the F form rounding the weights to single
// precision and mixing in single precision.
//
// The generic bodies round every step as written; the AVX2 and AVX-512 bodies
// (equal to each other) fuse coefficient expressions, products and sums where
// they meet, so results may differ in the last bits. The reciprocal square
// root estimate differs between processors.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZStereoPanFKernel = void(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                               int32_t count, float gain, float pan, uint8_t add, const float* gains);
using ZStereoPanDKernel = void(double* outLeft, double* outRight, const double* inLeft, const double* inRight,
                               int32_t count, double gain, double pan, uint8_t add, const double* gains);
using ZStereoPanRampFKernel = void(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                   int32_t count, float gain, float gainStep, float pan, float panStep,
                                   uint8_t add, const float* gains);
using ZStereoPanRampDKernel = void(double* outLeft, double* outRight, const double* inLeft,
                                   const double* inRight, int32_t count, double gain, double gainStep,
                                   double pan, double panStep, uint8_t add, const double* gains);
// Also StereoPanWidth, whose third scalar is the width.
using ZStereoPanLawFKernel = void(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                  int32_t count, float gain, float pan, float edgeGain, uint8_t add,
                                  const float* gains);
using ZStereoPanLawDKernel = void(double* outLeft, double* outRight, const double* inLeft,
                                  const double* inRight, int32_t count, double gain, double pan,
                                  double edgeGain, uint8_t add, const double* gains);
using ZStereoPanLawRampFKernel = void(float* outLeft, float* outRight, const float* inLeft,
                                      const float* inRight, int32_t count, float gain, float gainStep,
                                      float pan, float panStep, float edgeGain, float edgeStep, uint8_t add,
                                      const float* gains);
using ZStereoPanLawRampDKernel = void(double* outLeft, double* outRight, const double* inLeft,
                                      const double* inRight, int32_t count, double gain, double gainStep,
                                      double pan, double panStep, double edgeGain, double edgeStep,
                                      uint8_t add, const double* gains);
using ZStereoWidthFKernel = void(float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                 int32_t count, float width, uint8_t normalise);
using ZStereoWidthDKernel = void(double* outLeft, double* outRight, const double* inLeft,
                                 const double* inRight, int32_t count, double width, uint8_t normalise);
using ZStereoWidthRampFKernel = void(float* outLeft, float* outRight, const float* inLeft,
                                     const float* inRight, int32_t count, double width, double widthStep,
                                     uint8_t normalise);
using ZStereoWidthRampDKernel = void(double* outLeft, double* outRight, const double* inLeft,
                                     const double* inRight, int32_t count, double width, double widthStep,
                                     uint8_t normalise);

extern ZKernel<ZStereoPanFKernel> StereoPanF;
extern ZKernel<ZStereoPanDKernel> StereoPanD;
extern ZKernel<ZStereoPanRampFKernel> StereoPanRampF;
extern ZKernel<ZStereoPanRampDKernel> StereoPanRampD;
extern ZKernel<ZStereoPanLawFKernel> StereoPanLawF;
extern ZKernel<ZStereoPanLawDKernel> StereoPanLawD;
extern ZKernel<ZStereoPanLawRampFKernel> StereoPanLawRampF;
extern ZKernel<ZStereoPanLawRampDKernel> StereoPanLawRampD;
extern ZKernel<ZStereoPanLawFKernel> StereoPanWidthF;
extern ZKernel<ZStereoPanLawDKernel> StereoPanWidthD;
extern ZKernel<ZStereoWidthFKernel> StereoWidthF;
extern ZKernel<ZStereoWidthDKernel> StereoWidthD;
extern ZKernel<ZStereoWidthRampFKernel> StereoWidthRampF;
extern ZKernel<ZStereoWidthRampDKernel> StereoWidthRampD;

#define TZ_STEREO_BODIES                                                                                     \
    ZStereoPanFKernel StereoPanF;                                                                            \
    ZStereoPanDKernel StereoPanD;                                                                            \
    ZStereoPanRampFKernel StereoPanRampF;                                                                    \
    ZStereoPanRampDKernel StereoPanRampD;                                                                    \
    ZStereoPanLawFKernel StereoPanLawF, StereoPanWidthF;                                                     \
    ZStereoPanLawDKernel StereoPanLawD, StereoPanWidthD;                                                     \
    ZStereoPanLawRampFKernel StereoPanLawRampF;                                                              \
    ZStereoPanLawRampDKernel StereoPanLawRampD;                                                              \
    ZStereoWidthFKernel StereoWidthF;                                                                        \
    ZStereoWidthDKernel StereoWidthD;                                                                        \
    ZStereoWidthRampFKernel StereoWidthRampF;                                                                \
    ZStereoWidthRampDKernel StereoWidthRampD;

namespace kernels::generic {
TZ_STEREO_BODIES
}
namespace kernels::avx2 {
TZ_STEREO_BODIES
}
namespace kernels::avx512 {
TZ_STEREO_BODIES
}
#undef TZ_STEREO_BODIES
