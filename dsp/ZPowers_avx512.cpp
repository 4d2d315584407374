#include "dsp/ZKernelAvx512.h"
#include "dsp/ZPowers.h"

namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Selections by mask register instead of blends.
template <class T> void SignedSqrt(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count,
        [](auto x) {
            const auto zero = Vec::Zero();
            const auto negative = Vec::Less(x, zero);
            const auto root = Vec::Sqrt(Vec::MaskSub(x, negative, zero, x));
            return Vec::MaskSub(root, negative, zero, root);
        },
        src);
}

template <class T> void SqrtPositive(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count,
        [](auto x) {
            const auto zero = Vec::Zero();
            return Vec::MaskSqrt(zero, Vec::Greater(x, zero), x);
        },
        src);
}

} // namespace

void SignedSqrtF(float* dst, const float* src, int32_t count) {
    SignedSqrt(dst, src, count);
}
void SignedSqrtD(double* dst, const double* src, int32_t count) {
    SignedSqrt(dst, src, count);
}
void SqrtPositiveF(float* dst, const float* src, int32_t count) {
    SqrtPositive(dst, src, count);
}
void SqrtPositiveD(double* dst, const double* src, int32_t count) {
    SqrtPositive(dst, src, count);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
