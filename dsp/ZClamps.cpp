/*
 * Holds the portable arithmetic for thresholds, clamps and soft clipping, and defines the kernel
 * objects that pair it with wide bodies. Four templates pass a per-element function to one mapping
 * loop; in-place replacement and per-element limits have loops of their own. The form of each
 * comparison decides what a NaN becomes, so rewriting a test as its apparent opposite changes
 * results.
 */
#include "dsp/ZClamps.h"

namespace kernels::generic {
namespace {

template <class T, class Op> void ClampMap(T* dst, const T* src, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i]);
}

template <class T> T AbsOf(T v) {
    if constexpr (sizeof(T) == 4) {
        return __builtin_fabsf(v);
    } else {
        return __builtin_fabs(v);
    }
}

template <class T> void ReplaceSmallInPlace(T* values, int32_t count, T threshold, T replacement) {
    for (int32_t i = 0; i < count; ++i) {
        // A NaN fails >=, so the negation replaces it; testing AbsOf < threshold, as ReplaceSmall
        // does, would keep it.
        if (!(AbsOf(values[i]) >= threshold)) values[i] = replacement;
    }
}

// Upper bound first, then lower; a NaN takes the upper bound.
template <class T> T ClampValue(T v, T low, T high) {
    // With low 2 and high 1, an input of 5 becomes 1 here, then 2 on the next line.
    const T upper = v < high ? v : high;
    return upper > low ? upper : low;
}

template <class T> T SoftClipValue(T x) {
    using C = ZSoftClipConstants<T>;
    // The negated test also returns a NaN unchanged, along with both zeros.
    if (!(x < 0)) return x;
    // At x = -1, first is about 0.4066 and second 0.3553, giving about -0.7619. An x equal to C::T
    // takes the line instead.
    if (x > C::T) {
        const T s = x * x;
        const T first = (((s * s) * C::K1 + s * C::K2) + C::K3) * x;
        const T second = ((s * C::K4 + C::K5) * s + C::K6) * s;
        return -(first + second);
    }
    return -(C::K7 * x + C::K8);
}

template <class T> void ClampSymmetricArray(T* dst, const T* src, int32_t count, const T* limits) {
    for (int32_t i = 0; i < count; ++i) {
        const T limit = limits[i];
        const T v = src[i];
        // A NaN passes the upper limit and takes the lower one.
        const T upper = limit < v ? limit : v;
        // A negative limit yields -limit whatever v is: limit -1 and v 0 give upper -1, then 1.
        dst[i] = upper > -limit ? upper : -limit;
    }
}

template <class T> void ReplaceSmall(T* dst, const T* src, int32_t count, T threshold, T replacement) {
    ClampMap(dst, src, count, [=](T v) { return AbsOf(v) < threshold ? replacement : v; });
}

template <class T> void ZeroBelow(T* dst, const T* src, int32_t count, T threshold) {
    ClampMap(dst, src, count, [=](T v) { return v < threshold ? T(0) : v; });
}

template <class T> void SoftClipNegative(T* dst, const T* src, int32_t count) {
    ClampMap(dst, src, count, SoftClipValue<T>);
}

template <class T> void ClampBetween(T* dst, const T* src, int32_t count, T low, T high) {
    ClampMap(dst, src, count, [=](T v) { return ClampValue(v, low, high); });
}

} // namespace

#include "dsp/ZClampsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(ReplaceSmallF);
TZ_KERNEL_GENERIC_AVX2_AVX512(ReplaceSmallD);
TZ_KERNEL_GENERIC_AVX2(ReplaceSmallInPlaceF);
TZ_KERNEL_GENERIC_AVX2(ReplaceSmallInPlaceD);
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroBelowF);
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroBelowD);
TZ_KERNEL_GENERIC_AVX2_AVX512(SoftClipNegativeF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SoftClipNegativeD);
TZ_KERNEL_GENERIC_AVX2(ClampArrayF);
TZ_KERNEL_GENERIC_AVX2(ClampArrayD);
TZ_KERNEL_GENERIC_AVX2(ClampSymmetricF);
TZ_KERNEL_GENERIC_AVX2(ClampSymmetricD);
TZ_KERNEL_GENERIC_AVX2(ClampSymmetricArrayF);
TZ_KERNEL_GENERIC_AVX2(ClampSymmetricArrayD);
