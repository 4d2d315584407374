#include "dsp/ZClamps.h"
#include "dsp/ZKernelAvx512.h"

// What the AVX2 bodies compute, with mask registers for the selections.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

template <class T> void ReplaceSmall(T* dst, const T* src, int32_t count, T threshold, T replacement) {
    using Vec = typename VecOf<T>::Type;
    const auto t = Vec::Set(threshold), r = Vec::Set(replacement);
    Map(
        dst, count, [t, r](auto x) { return Vec::Select(Vec::Less(Vec::Abs(x), t), r, x); }, src);
}

template <class T> void ZeroBelow(T* dst, const T* src, int32_t count, T threshold) {
    using Vec = typename VecOf<T>::Type;
    const auto t = Vec::Set(threshold);
    Map(
        dst, count, [t](auto x) { return Vec::Select(Vec::Less(x, t), Vec::Zero(), x); }, src);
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

} // namespace

void ReplaceSmallF(float* dst, const float* src, int32_t count, float threshold, float replacement) {
    ReplaceSmall(dst, src, count, threshold, replacement);
}
void ReplaceSmallD(double* dst, const double* src, int32_t count, double threshold, double replacement) {
    ReplaceSmall(dst, src, count, threshold, replacement);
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

} // namespace kernels::TZ_AVX512_NAMESPACE
