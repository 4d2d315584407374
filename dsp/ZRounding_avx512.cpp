#include "dsp/ZKernelAvx512.h"
#include "dsp/ZRounding.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// As the AVX2 body: truncate, and step away from zero where the cut-off part
// is at least one half.
template <class T> void Round(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count,
        [](auto x) {
            const auto t = Vec::Trunc(x);
            const auto away = Vec::GreaterEqual(Vec::Abs(Vec::Sub(x, t)), Vec::Set(T(0.5)));
            return Vec::MaskAdd(t, away, t, Vec::CopySign(Vec::Set(T(1)), x));
        },
        src);
}

} // namespace

void RoundF(float* dst, const float* src, int32_t count) {
    Round(dst, src, count);
}
void RoundD(double* dst, const double* src, int32_t count) {
    Round(dst, src, count);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
