/*
 * Portable, element-by-element bodies for accumulating, scaling, converting and splitting numeric
 * arrays. Most helpers hand a small lambda to one shared loop; the gain ramp and the integer and
 * fraction split have their own loops, because one carries a running gain and the other fills two
 * outputs. Where a lambda casts, before or after its arithmetic, decides the precision in which
 * the result is rounded.
 */
#include "dsp/ZConversions.h"

#include <emmintrin.h>

#include <cmath>

namespace kernels::generic {
namespace {

// The operation receives the old destination value as well as the source element, so the same loop
// serves accumulation and plain overwriting.
template <class D, class S, class Op> void ConvertEach(D* dst, const S* src, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i], dst[i]);
}

// The processor's truncating conversions: out of range and NaN give the
// most negative value.
int32_t TruncTo32(float v) {
    return _mm_cvttss_si32(_mm_set_ss(v));
}
int32_t TruncTo32(double v) {
    return _mm_cvttsd_si32(_mm_set_sd(v));
}
int64_t TruncTo64(float v) {
    return _mm_cvttss_si64(_mm_set_ss(v));
}
int64_t TruncTo64(double v) {
    return _mm_cvttsd_si64(_mm_set_sd(v));
}
// The low 16 bits (wrapping, defined for every value).
int16_t LowBits16(int32_t v) {
    // Only the low half survives: 40000 becomes -25536, and the most negative 32-bit value becomes
    // 0.
    return (int16_t)(uint16_t)(uint32_t)v;
}

// With gain 0.5 and step 0.25 the first three factors are 0.5, 0.75 and 1. Rounding errors build
// up in the running gain, so computing gain + i * step instead could change results.
template <class D, class S, class G> void ScaleRamp(D* dst, const S* src, int32_t count, G gain, G step) {
    G g = gain;
    for (int32_t i = 0; i < count; ++i) {
        const G product = (G)src[i] * g;
        dst[i] = (D)product;
        g = g + step;
    }
}

// x - trunc(x) is exact; adding +0 makes trunc(-0.5) the +0 that a
// conversion through an integer gives, so -0.0 keeps its fraction -0.0.
template <class T> void SplitIntFrac(int32_t* ints, T* fracs, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        const T whole = std::trunc(x) + (T)0;
        ints[i] = TruncTo32(x);
        // Subtracts the truncated floating value, not ints[i], which cannot hold large values: for
        // the double 3000000000.5 the integer is -2147483648, yet the fraction is 0.5.
        fracs[i] = x - whole;
    }
}

template <class D, class S> void Add(D* values, const S* src, int32_t count) {
    // Without the cast, adding a double to a float would form the sum in double and round only
    // afterwards.
    ConvertEach(values, src, count, [](S s, D v) { return v + (D)s; });
}
template <class D, class S> void Subtract(D* values, const S* src, int32_t count) {
    ConvertEach(values, src, count, [](S s, D v) { return v - (D)s; });
}
// The product in the source type, then rounded to the destination's.
template <class D, class S> void Scale(D* dst, const S* src, int32_t count, S x) {
    ConvertEach(dst, src, count, [x](S s, D) { return (D)(s * x); });
}
// The source rounded to the destination type, then the product.
template <class D, class S> void ScaleConverted(D* dst, const S* src, int32_t count, D x) {
    ConvertEach(dst, src, count, [x](S s, D) { return (D)s * x; });
}
template <class I, class T> I TruncTo(T v) {
    // A 16-bit target goes through the 32-bit conversion first, so it wraps instead of saturating.
    if constexpr (sizeof(I) == 2) {
        return LowBits16(TruncTo32(v));
    } else if constexpr (sizeof(I) == 4) {
        return TruncTo32(v);
    } else {
        return TruncTo64(v);
    }
}
template <class I, class S> void ScaleToInt(I* dst, const S* src, int32_t count, S x) {
    ConvertEach(dst, src, count, [x](S s, I) { return TruncTo<I>(s * x); });
}
template <class S> void TruncateToI64(int64_t* dst, const S* src, int32_t count) {
    ConvertEach(dst, src, count, [](S s, int64_t) { return TruncTo64(s); });
}

} // namespace

#include "dsp/ZConversionsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(AddF);
TZ_KERNEL_GENERIC_AVX2(AddFIntoD);
TZ_KERNEL_GENERIC_AVX2(AddDIntoF);
TZ_KERNEL_GENERIC_AVX2(AddD);
TZ_KERNEL_GENERIC_AVX2(SubtractF);
TZ_KERNEL_GENERIC_AVX2(SubtractFFromD);
TZ_KERNEL_GENERIC_AVX2(SubtractDFromF);
TZ_KERNEL_GENERIC_AVX2(SubtractD);
TZ_KERNEL_GENERIC_AVX2(ScaleF);
TZ_KERNEL_TWIN_GENERIC_AVX2(ScaleAltF, ScaleF);
TZ_KERNEL_GENERIC_AVX2(ScaleD);
TZ_KERNEL_TWIN_GENERIC_AVX2(ScaleAltD, ScaleD);
TZ_KERNEL_GENERIC_AVX2(ScaleFToD);
TZ_KERNEL_GENERIC_AVX2(WidenScaleFToD);
TZ_KERNEL_GENERIC_AVX2(ScaleDToF);
TZ_KERNEL_GENERIC_AVX2(NarrowScaleDToF);
TZ_KERNEL_GENERIC_AVX2(ScaleToI16F);
TZ_KERNEL_GENERIC_AVX2(ScaleToI16D);
TZ_KERNEL_GENERIC_AVX2(ScaleToI32F);
TZ_KERNEL_GENERIC_AVX2(ScaleToI32D);
TZ_KERNEL_GENERIC_AVX2(ScaleToI64F);
TZ_KERNEL_GENERIC_AVX2(ScaleToI64D);
TZ_KERNEL_GENERIC_AVX2(TruncateToI64F);
TZ_KERNEL_GENERIC_AVX2(TruncateToI64D);
TZ_KERNEL_GENERIC_AVX2(ScaleRampF);
TZ_KERNEL_GENERIC_AVX2(ScaleRampFToD);
TZ_KERNEL_GENERIC_AVX2(ScaleRampDToF);
TZ_KERNEL_GENERIC_AVX2(ScaleRampD);
TZ_KERNEL_GENERIC_AVX2(SplitIntFracF);
TZ_KERNEL_GENERIC_AVX2(SplitIntFracD);
