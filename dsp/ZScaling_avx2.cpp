#include "dsp/ZKernelAvx2.h"
#include "dsp/ZScaling.h"

namespace kernels::avx2 {

namespace {

template <class T> void SubtractFromScalar(T* dst, const T* src, int32_t count, T x) {
    using Vec = typename VecOf<T>::Type;
    const auto vx = Vec::Set(x);
    Map(
        dst, count, [vx](auto s) { return Vec::Sub(vx, s); }, src);
}

template <class T> void AddScaled(T* values, const T* src, int32_t count, T x) {
    using Vec = typename VecOf<T>::Type;
    const auto vx = Vec::Set(x);
    Map(
        values, count, [vx](auto s, auto v) { return Vec::MulAdd(s, vx, v); }, src, values);
}

template <class T> void AddThenScale(T* dst, const T* src, int32_t count, T offset, T scale) {
    using Vec = typename VecOf<T>::Type;
    const auto vo = Vec::Set(offset), vs = Vec::Set(scale);
    Map(
        dst, count, [vo, vs](auto s) { return Vec::Mul(Vec::Add(s, vo), vs); }, src);
}

template <class T>
void AddThenScaleClamp(T* dst, const T* src, int32_t count, T offset, T scale, T low, T high) {
    using Vec = typename VecOf<T>::Type;
    const auto vo = Vec::Set(offset), vs = Vec::Set(scale), vl = Vec::Set(low), vh = Vec::Set(high);
    // The value goes second, so that a NaN passes both bounds.
    Map(
        dst, count, [=](auto s) { return Vec::Max(vl, Vec::Min(vh, Vec::Mul(Vec::Add(s, vo), vs))); }, src);
}

template <class T> void MulAddScalar(T* dst, const T* src, int32_t count, T scale, T offset) {
    using Vec = typename VecOf<T>::Type;
    const auto vs = Vec::Set(scale), vo = Vec::Set(offset);
    Map(
        dst, count, [vs, vo](auto s) { return Vec::MulAdd(s, vs, vo); }, src);
}

template <class T>
void MixTwo(T* dst, const T* first, const T* second, int32_t count, T firstGain, T secondGain) {
    using Vec = typename VecOf<T>::Type;
    const auto g1 = Vec::Set(firstGain), g2 = Vec::Set(secondGain);
    Map(
        dst, count, [g1, g2](auto a, auto b) { return Vec::MulAdd(b, g2, Vec::Mul(a, g1)); }, first, second);
}

template <class T> void MixInPlace(T* values, const T* src, int32_t count, T keep, T gain) {
    using Vec = typename VecOf<T>::Type;
    const auto vk = Vec::Set(keep), vg = Vec::Set(gain);
    Map(
        values, count, [vk, vg](auto v, auto s) { return Vec::MulAdd(s, vg, Vec::Mul(v, vk)); }, values, src);
}

template <class T>
void AddMixTwo(T* dst, const T* first, const T* second, int32_t count, T firstGain, T secondGain) {
    using Vec = typename VecOf<T>::Type;
    const auto g1 = Vec::Set(firstGain), g2 = Vec::Set(secondGain);
    Map(
        dst, count, [g1, g2](auto a, auto b, auto d) { return Vec::MulAdd(b, g2, Vec::MulAdd(a, g1, d)); },
        first, second, (const T*)dst);
}

} // namespace

void SubtractFromScalarF(float* dst, const float* src, int32_t count, float x) {
    SubtractFromScalar(dst, src, count, x);
}
void SubtractFromScalarD(double* dst, const double* src, int32_t count, double x) {
    SubtractFromScalar(dst, src, count, x);
}
void AddScaledF(float* values, const float* src, int32_t count, float x) {
    AddScaled(values, src, count, x);
}
void AddScaledD(double* values, const double* src, int32_t count, double x) {
    AddScaled(values, src, count, x);
}
void AddThenScaleF(float* dst, const float* src, int32_t count, float offset, float scale) {
    AddThenScale(dst, src, count, offset, scale);
}
void AddThenScaleD(double* dst, const double* src, int32_t count, double offset, double scale) {
    AddThenScale(dst, src, count, offset, scale);
}
void AddThenScaleClampF(float* dst, const float* src, int32_t count, float offset, float scale, float low,
                        float high) {
    AddThenScaleClamp(dst, src, count, offset, scale, low, high);
}
void AddThenScaleClampD(double* dst, const double* src, int32_t count, double offset, double scale,
                        double low, double high) {
    AddThenScaleClamp(dst, src, count, offset, scale, low, high);
}
void MulAddScalarF(float* dst, const float* src, int32_t count, float scale, float offset) {
    MulAddScalar(dst, src, count, scale, offset);
}
void MulAddScalarD(double* dst, const double* src, int32_t count, double scale, double offset) {
    MulAddScalar(dst, src, count, scale, offset);
}
void MixTwoF(float* dst, const float* first, const float* second, int32_t count, float firstGain,
             float secondGain) {
    MixTwo(dst, first, second, count, firstGain, secondGain);
}
void MixTwoD(double* dst, const double* first, const double* second, int32_t count, double firstGain,
             double secondGain) {
    MixTwo(dst, first, second, count, firstGain, secondGain);
}
void MixInPlaceF(float* values, const float* src, int32_t count, float keep, float gain) {
    MixInPlace(values, src, count, keep, gain);
}
void MixInPlaceD(double* values, const double* src, int32_t count, double keep, double gain) {
    MixInPlace(values, src, count, keep, gain);
}
void AddMixTwoF(float* dst, const float* first, const float* second, int32_t count, float firstGain,
                float secondGain) {
    AddMixTwo(dst, first, second, count, firstGain, secondGain);
}
void AddMixTwoD(double* dst, const double* first, const double* second, int32_t count, double firstGain,
                double secondGain) {
    AddMixTwo(dst, first, second, count, firstGain, secondGain);
}

} // namespace kernels::avx2
