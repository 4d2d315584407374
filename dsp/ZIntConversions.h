#pragma once
// Integer sources into other element types. Integer products wrap in the
// width given; narrowing keeps the low bits; conversions to float or double
// round to nearest.
//
//   WidenI32ToI64 (dst, src, count)        sign-extended
//   CopyI64       (dst, src, count)        one memory copy
//   AddI32IntoF/D, AddI64IntoF/D           (values, src, count)  values = convert(src) + values
//   SubtractI32FromF/D, SubtractI64FromF/D (values, src, count)  values = values - convert(src)
//   ScaleToI16I32, ScaleToI32I32, ScaleToI64I32 (dst, src, count, a int32)
//   ScaleToI16I64, ScaleToI32I64 (dst, src, count, a int32), ScaleToI64I64 (.., a int64)
//                  a * src: the 16- and 32-bit outputs keep the low bits of the
//                  product in the source's width, ScaleToI64I32 is exact
//   ScaleI32ToF/D, ScaleI64ToF/D (dst, src, count, a)   convert(a * src in the integer width)
//   ConvertScaleI32ToF/D, ConvertScaleI64ToF/D (dst, src, count, x)
//                  convert(src) * x in the output's precision
//   ScaleRampI32ToF/D, ScaleRampI64ToF/D (dst, src, count, a, step)
//                  convert(a * src), then a += step, both wrapping
//   SplitIntFracI32 (whole, fraction, src, count)   fraction cleared (one
//                  fill), then whole = src (one copy); fraction must not be src
//   SplitIntFracI64 (whole, rest, src, count)   whole = the low 32 bits of
//                  src, rest = src - whole (stored first)
//
// The kernels with a float or double output have an AVX2 body (also at the
// AVX-512 level) with the same results; the others one body for every level.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class D, class S> using ZIntConvertKernel = void(D* dst, const S* src, int32_t count);
template <class D, class S, class A> using ZIntScaleKernel = void(D* dst, const S* src, int32_t count, A a);
template <class D, class S> using ZIntRampKernel = void(D* dst, const S* src, int32_t count, S a, S step);
template <class W, class R>
using ZIntSplitFracKernel = void(int32_t* whole, R* rest, const W* src, int32_t count);

#define TZ_INT_CONVERSION_WIDE_KERNELS(X)                                                                    \
    X(AddI32IntoF, ZIntConvertKernel<float, int32_t>)                                                        \
    X(AddI32IntoD, ZIntConvertKernel<double, int32_t>)                                                       \
    X(SubtractI32FromF, ZIntConvertKernel<float, int32_t>)                                                   \
    X(SubtractI32FromD, ZIntConvertKernel<double, int32_t>)                                                  \
    X(AddI64IntoF, ZIntConvertKernel<float, int64_t>)                                                        \
    X(AddI64IntoD, ZIntConvertKernel<double, int64_t>)                                                       \
    X(SubtractI64FromF, ZIntConvertKernel<float, int64_t>)                                                   \
    X(SubtractI64FromD, ZIntConvertKernel<double, int64_t>)                                                  \
    X(ScaleI32ToF, ZIntScaleKernel<float, int32_t, int32_t>)                                                 \
    X(ScaleI32ToD, ZIntScaleKernel<double, int32_t, int32_t>)                                                \
    X(ScaleI64ToF, ZIntScaleKernel<float, int64_t, int64_t>)                                                 \
    X(ScaleI64ToD, ZIntScaleKernel<double, int64_t, int64_t>)                                                \
    X(ConvertScaleI32ToF, ZIntScaleKernel<float, int32_t, float>)                                            \
    X(ConvertScaleI32ToD, ZIntScaleKernel<double, int32_t, double>)                                          \
    X(ConvertScaleI64ToF, ZIntScaleKernel<float, int64_t, float>)                                            \
    X(ConvertScaleI64ToD, ZIntScaleKernel<double, int64_t, double>)                                          \
    X(ScaleRampI32ToF, ZIntRampKernel<float, int32_t>)                                                       \
    X(ScaleRampI32ToD, ZIntRampKernel<double, int32_t>)                                                      \
    X(ScaleRampI64ToF, ZIntRampKernel<float, int64_t>)                                                       \
    X(ScaleRampI64ToD, ZIntRampKernel<double, int64_t>)

#define TZ_INT_CONVERSION_ONE_BODY_KERNELS(X)                                                                \
    X(WidenI32ToI64, ZIntConvertKernel<int64_t, int32_t>)                                                    \
    X(CopyI64, ZIntConvertKernel<int64_t, int64_t>)                                                          \
    X(ScaleToI16I32, ZIntScaleKernel<int16_t, int32_t, int32_t>)                                             \
    X(ScaleToI32I32, ZIntScaleKernel<int32_t, int32_t, int32_t>)                                             \
    X(ScaleToI64I32, ZIntScaleKernel<int64_t, int32_t, int32_t>)                                             \
    X(ScaleToI16I64, ZIntScaleKernel<int16_t, int64_t, int32_t>)                                             \
    X(ScaleToI32I64, ZIntScaleKernel<int32_t, int64_t, int32_t>)                                             \
    X(ScaleToI64I64, ZIntScaleKernel<int64_t, int64_t, int64_t>)                                             \
    X(SplitIntFracI32, ZIntSplitFracKernel<int32_t, int32_t>)                                                \
    X(SplitIntFracI64, ZIntSplitFracKernel<int64_t, int64_t>)

#define TZ_DECLARE_KERNEL(Name, ...) extern ZKernel<__VA_ARGS__> Name;
TZ_INT_CONVERSION_WIDE_KERNELS(TZ_DECLARE_KERNEL)
TZ_INT_CONVERSION_ONE_BODY_KERNELS(TZ_DECLARE_KERNEL)
#undef TZ_DECLARE_KERNEL

#define TZ_DECLARE_BODY(Name, ...) __VA_ARGS__ Name;
namespace kernels::generic {
TZ_INT_CONVERSION_WIDE_KERNELS(TZ_DECLARE_BODY)
TZ_INT_CONVERSION_ONE_BODY_KERNELS(TZ_DECLARE_BODY)
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_INT_CONVERSION_WIDE_KERNELS(TZ_DECLARE_BODY)
}
#undef TZ_DECLARE_BODY
