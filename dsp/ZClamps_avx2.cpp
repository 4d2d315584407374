#include "dsp/ZClamps.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

template <class T> void ReplaceSmall(T* dst, const T* src, int32_t count, T threshold, T replacement) {
    using Vec = typename VecOf<T>::Type;
    const auto t = Vec::Set(threshold), r = Vec::Set(replacement);
    Map(
        dst, count, [t, r](auto x) { return Vec::Select(Vec::Less(Vec::Abs(x), t), r, x); }, src);
}

// Only lanes that fail |v| >= threshold (NaN among them) are stored.
template <class T> void ReplaceSmallInPlace(T* values, int32_t count, T threshold, T replacement) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    const auto t = Vec::Set(threshold), r = Vec::Set(replacement);
    int32_t i = 0;
    for (; i + L <= count; i += L) {
        const auto keep = Vec::GreaterEqual(Vec::Abs(Vec::Load(values + i)), t);
        const int32_t bits = Vec::Bits(keep);
        if (bits == (1 << L) - 1) continue;
        const auto replace = Vec::AndNot(keep, Vec::Set(T(-0.0)));
        if constexpr (sizeof(T) == 4) {
            _mm256_maskstore_ps(values + i, _mm256_castps_si256(replace), r);
        } else {
            _mm256_maskstore_pd(values + i, _mm256_castpd_si256(replace), r);
        }
    }
    for (; i < count; ++i) {
        const T v = values[i];
        if (!((v < 0 ? -v : v) >= threshold)) values[i] = replacement;
    }
}

template <class T> void ZeroBelow(T* dst, const T* src, int32_t count, T threshold) {
    using Vec = typename VecOf<T>::Type;
    const auto t = Vec::Set(threshold);
    Map(
        dst, count, [t](auto x) { return Vec::AndNot(Vec::Less(x, t), x); }, src);
}

template <class T> void SoftClipNegative(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    using C = ZSoftClipConstants<T>;
    const auto bend = Vec::Set(C::T), k1 = Vec::Set(C::K1), k2 = Vec::Set(C::K2), k3 = Vec::Set(C::K3),
               k4 = Vec::Set(C::K4), k5 = Vec::Set(C::K5), k6 = Vec::Set(C::K6), k7 = Vec::Set(C::K7),
               k8 = Vec::Set(C::K8);
    Map(
        dst, count,
        [=](auto x) {
            const auto s = Vec::Mul(x, x);
            const auto first = Vec::MulAdd(Vec::Mul(s, s), k1, Vec::MulAdd(s, k2, k3));
            const auto second = Vec::MulAdd(Vec::MulAdd(s, k4, k5), s, k6);
            const auto curve = Vec::Negate(Vec::MulAdd(first, x, Vec::Mul(second, s)));
            const auto line = Vec::Negate(Vec::MulAdd(k7, x, k8));
            const auto bent = Vec::Select(Vec::Greater(x, bend), curve, line);
            return Vec::Select(Vec::Less(x, Vec::Zero()), bent, x);
        },
        src);
}

// The processor's minimum and maximum with the bound first: a NaN element
// comes through, and so does the element's zero against a bound of the other
// sign.
template <class T> void ClampBetween(T* dst, const T* src, int32_t count, T low, T high) {
    using Vec = typename VecOf<T>::Type;
    const auto l = Vec::Set(low), h = Vec::Set(high);
    Map(
        dst, count, [l, h](auto x) { return Vec::Max(l, Vec::Min(h, x)); }, src);
}

template <class T> void ClampSymmetricArray(T* dst, const T* src, int32_t count, const T* limits) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x, auto limit) { return Vec::Max(Vec::Negate(limit), Vec::Min(limit, x)); }, src,
        limits);
}

} // namespace

void ReplaceSmallF(float* dst, const float* src, int32_t count, float threshold, float replacement) {
    ReplaceSmall(dst, src, count, threshold, replacement);
}
void ReplaceSmallD(double* dst, const double* src, int32_t count, double threshold, double replacement) {
    ReplaceSmall(dst, src, count, threshold, replacement);
}
void ReplaceSmallInPlaceF(float* values, int32_t count, float threshold, float replacement) {
    ReplaceSmallInPlace(values, count, threshold, replacement);
}
void ReplaceSmallInPlaceD(double* values, int32_t count, double threshold, double replacement) {
    ReplaceSmallInPlace(values, count, threshold, replacement);
}
void ZeroBelowF(float* dst, const float* src, int32_t count, float threshold) {
    ZeroBelow(dst, src, count, threshold);
}
void ZeroBelowD(double* dst, const double* src, int32_t count, double threshold) {
    ZeroBelow(dst, src, count, threshold);
}
void SoftClipNegativeF(float* dst, const float* src, int32_t count) {
    SoftClipNegative(dst, src, count);
}
void SoftClipNegativeD(double* dst, const double* src, int32_t count) {
    SoftClipNegative(dst, src, count);
}
void ClampArrayF(float* dst, const float* src, int32_t count, float low, float high) {
    ClampBetween(dst, src, count, low, high);
}
void ClampArrayD(double* dst, const double* src, int32_t count, double low, double high) {
    ClampBetween(dst, src, count, low, high);
}
void ClampSymmetricF(float* dst, const float* src, int32_t count, float limit) {
    ClampBetween(dst, src, count, -limit, limit);
}
void ClampSymmetricD(double* dst, const double* src, int32_t count, double limit) {
    ClampBetween(dst, src, count, -limit, limit);
}
void ClampSymmetricArrayF(float* dst, const float* src, int32_t count, const float* limits) {
    ClampSymmetricArray(dst, src, count, limits);
}
void ClampSymmetricArrayD(double* dst, const double* src, int32_t count, const double* limits) {
    ClampSymmetricArray(dst, src, count, limits);
}

} // namespace kernels::avx2
