#pragma once
// Conversions between float, double and signed integers, with or without a
// factor; accumulation of one array into another of either floating type;
// scaling with a ramped gain; integer and fractional parts. What tells them
// apart is where each result is rounded:
//
//   AddF, AddD, SubtractF, SubtractD (values, src, count)   values += / -= src
//   AddFIntoD, SubtractFFromD       (values double, src float)   in double
//   AddDIntoF, SubtractDFromF       (values float, src double)   src rounded to
//                                   float first, then added in float
//   ScaleF, ScaleD (and the twins ScaleAltF, ScaleAltD, bound to the very same
//   bodies)                         (dst, src, count, x)     dst = src * x
//   ScaleFToD       (double dst, float src, float x)     product in float, widened
//   WidenScaleFToD  (double dst, float src, double x)    src widened, product in double
//   ScaleDToF       (float dst, double src, double x)    product in double, rounded once
//   NarrowScaleDToF (float dst, double src, float x)     src rounded, product in float
//   ScaleToI16/I32/I64 F and D (dst, src, count, x)      truncated product (formed in
//                   the source's precision); the 16-bit forms keep the low 16
//                   bits of the 32-bit truncation, so values wrap
//   TruncateToI64F/D (dst, src, count)                   dst = trunc64(src)
//   ScaleRampF/FToD/DToF/D (dst, src, count, g, step)    dst = src * g, g += step
//                   by repeated addition; gain and product in the source's
//                   precision (float for F and FToD, double for DToF and D)
//   SplitIntFracF/D (ints, fracs, src, count)  ints = trunc32(x), fracs = x - trunc(x)
//
// Truncation uses the processor's conversion in every body: a value outside
// the target's range, and NaN, gives the most negative integer of 32 or 64
// bits (a 16-bit target stores 0), never undefined behaviour. The fraction of
// SplitIntFrac is exact for every x and keeps its sign (-2.75 gives -2 and
// -0.75); beyond the 32-bit range the integer part is the indefinite value
// but the fraction is still right (0 for such x, NaN for infinities and
// NaN). All bodies give identical results; the AVX2 bodies also serve
// AVX-512 processors. A destination may be the source where the types match.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class D, class S> using ZConvertAddKernel = void(D* values, const S* src, int32_t count);
template <class D, class S, class X>
using ZConvertScaleKernel = void(D* dst, const S* src, int32_t count, X x);
template <class D, class S> using ZConvertTruncKernel = void(D* dst, const S* src, int32_t count);
template <class D, class S, class G>
using ZConvertRampKernel = void(D* dst, const S* src, int32_t count, G gain, G step);
template <class T> using ZConvertSplitKernel = void(int32_t* ints, T* fracs, const T* src, int32_t count);

extern ZKernel<ZConvertAddKernel<float, float>> AddF;
extern ZKernel<ZConvertAddKernel<double, float>> AddFIntoD;
extern ZKernel<ZConvertAddKernel<float, double>> AddDIntoF;
extern ZKernel<ZConvertAddKernel<double, double>> AddD;
extern ZKernel<ZConvertAddKernel<float, float>> SubtractF;
extern ZKernel<ZConvertAddKernel<double, float>> SubtractFFromD;
extern ZKernel<ZConvertAddKernel<float, double>> SubtractDFromF;
extern ZKernel<ZConvertAddKernel<double, double>> SubtractD;

extern ZKernel<ZConvertScaleKernel<float, float, float>> ScaleF;
extern ZKernel<ZConvertScaleKernel<float, float, float>> ScaleAltF;
extern ZKernel<ZConvertScaleKernel<double, double, double>> ScaleD;
extern ZKernel<ZConvertScaleKernel<double, double, double>> ScaleAltD;
extern ZKernel<ZConvertScaleKernel<double, float, float>> ScaleFToD;
extern ZKernel<ZConvertScaleKernel<double, float, double>> WidenScaleFToD;
extern ZKernel<ZConvertScaleKernel<float, double, double>> ScaleDToF;
extern ZKernel<ZConvertScaleKernel<float, double, float>> NarrowScaleDToF;
extern ZKernel<ZConvertScaleKernel<int16_t, float, float>> ScaleToI16F;
extern ZKernel<ZConvertScaleKernel<int16_t, double, double>> ScaleToI16D;
extern ZKernel<ZConvertScaleKernel<int32_t, float, float>> ScaleToI32F;
extern ZKernel<ZConvertScaleKernel<int32_t, double, double>> ScaleToI32D;
extern ZKernel<ZConvertScaleKernel<int64_t, float, float>> ScaleToI64F;
extern ZKernel<ZConvertScaleKernel<int64_t, double, double>> ScaleToI64D;
extern ZKernel<ZConvertTruncKernel<int64_t, float>> TruncateToI64F;
extern ZKernel<ZConvertTruncKernel<int64_t, double>> TruncateToI64D;

extern ZKernel<ZConvertRampKernel<float, float, float>> ScaleRampF;
extern ZKernel<ZConvertRampKernel<double, float, float>> ScaleRampFToD;
extern ZKernel<ZConvertRampKernel<float, double, double>> ScaleRampDToF;
extern ZKernel<ZConvertRampKernel<double, double, double>> ScaleRampD;

extern ZKernel<ZConvertSplitKernel<float>> SplitIntFracF;
extern ZKernel<ZConvertSplitKernel<double>> SplitIntFracD;

#define TZ_CONVERSION_BODIES                                                                                 \
    ZConvertAddKernel<float, float> AddF, SubtractF;                                                         \
    ZConvertAddKernel<double, float> AddFIntoD, SubtractFFromD;                                              \
    ZConvertAddKernel<float, double> AddDIntoF, SubtractDFromF;                                              \
    ZConvertAddKernel<double, double> AddD, SubtractD;                                                       \
    ZConvertScaleKernel<float, float, float> ScaleF;                                                         \
    ZConvertScaleKernel<double, double, double> ScaleD;                                                      \
    ZConvertScaleKernel<double, float, float> ScaleFToD;                                                     \
    ZConvertScaleKernel<double, float, double> WidenScaleFToD;                                               \
    ZConvertScaleKernel<float, double, double> ScaleDToF;                                                    \
    ZConvertScaleKernel<float, double, float> NarrowScaleDToF;                                               \
    ZConvertScaleKernel<int16_t, float, float> ScaleToI16F;                                                  \
    ZConvertScaleKernel<int16_t, double, double> ScaleToI16D;                                                \
    ZConvertScaleKernel<int32_t, float, float> ScaleToI32F;                                                  \
    ZConvertScaleKernel<int32_t, double, double> ScaleToI32D;                                                \
    ZConvertScaleKernel<int64_t, float, float> ScaleToI64F;                                                  \
    ZConvertScaleKernel<int64_t, double, double> ScaleToI64D;                                                \
    ZConvertTruncKernel<int64_t, float> TruncateToI64F;                                                      \
    ZConvertTruncKernel<int64_t, double> TruncateToI64D;                                                     \
    ZConvertRampKernel<float, float, float> ScaleRampF;                                                      \
    ZConvertRampKernel<double, float, float> ScaleRampFToD;                                                  \
    ZConvertRampKernel<float, double, double> ScaleRampDToF;                                                 \
    ZConvertRampKernel<double, double, double> ScaleRampD;                                                   \
    ZConvertSplitKernel<float> SplitIntFracF;                                                                \
    ZConvertSplitKernel<double> SplitIntFracD;

namespace kernels::generic {
TZ_CONVERSION_BODIES
}
namespace kernels::avx2 {
TZ_CONVERSION_BODIES
}
#undef TZ_CONVERSION_BODIES
