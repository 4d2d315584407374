#include "dsp/ZConversions.h"

#include <emmintrin.h>

#include <cmath>

namespace kernels::generic {
namespace {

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
    return (int16_t)(uint16_t)(uint32_t)v;
}

template <class D, class S, class G> void ScaleRampLoop(D* dst, const S* src, int32_t count, G gain, G step) {
    G g = gain;
    for (int32_t i = 0; i < count; ++i) {
        const G product = (G)src[i] * g;
        dst[i] = (D)product;
        g = g + step;
    }
}

// x - trunc(x) is exact; adding +0 makes trunc(-0.5) the +0 that a
// conversion through an integer gives, so -0.0 keeps its fraction -0.0.
template <class T> void SplitLoop(int32_t* ints, T* fracs, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        const T whole = std::trunc(x) + (T)0;
        ints[i] = TruncTo32(x);
        fracs[i] = x - whole;
    }
}

} // namespace

void AddF(float* values, const float* src, int32_t count) {
    ConvertEach(values, src, count, [](float s, float v) { return v + s; });
}
void AddFIntoD(double* values, const float* src, int32_t count) {
    ConvertEach(values, src, count, [](float s, double v) { return v + (double)s; });
}
void AddDIntoF(float* values, const double* src, int32_t count) {
    ConvertEach(values, src, count, [](double s, float v) { return v + (float)s; });
}
void AddD(double* values, const double* src, int32_t count) {
    ConvertEach(values, src, count, [](double s, double v) { return v + s; });
}
void SubtractF(float* values, const float* src, int32_t count) {
    ConvertEach(values, src, count, [](float s, float v) { return v - s; });
}
void SubtractFFromD(double* values, const float* src, int32_t count) {
    ConvertEach(values, src, count, [](float s, double v) { return v - (double)s; });
}
void SubtractDFromF(float* values, const double* src, int32_t count) {
    ConvertEach(values, src, count, [](double s, float v) { return v - (float)s; });
}
void SubtractD(double* values, const double* src, int32_t count) {
    ConvertEach(values, src, count, [](double s, double v) { return v - s; });
}

void ScaleF(float* dst, const float* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](float s, float) { return s * x; });
}
void ScaleD(double* dst, const double* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](double s, double) { return s * x; });
}
void ScaleFToD(double* dst, const float* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](float s, double) { return (double)(s * x); });
}
void WidenScaleFToD(double* dst, const float* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](float s, double) { return (double)s * x; });
}
void ScaleDToF(float* dst, const double* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](double s, float) { return (float)(s * x); });
}
void NarrowScaleDToF(float* dst, const double* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](double s, float) { return (float)s * x; });
}
void ScaleToI16F(int16_t* dst, const float* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](float s, int16_t) { return LowBits16(TruncTo32(s * x)); });
}
void ScaleToI16D(int16_t* dst, const double* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](double s, int16_t) { return LowBits16(TruncTo32(s * x)); });
}
void ScaleToI32F(int32_t* dst, const float* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](float s, int32_t) { return TruncTo32(s * x); });
}
void ScaleToI32D(int32_t* dst, const double* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](double s, int32_t) { return TruncTo32(s * x); });
}
void ScaleToI64F(int64_t* dst, const float* src, int32_t count, float x) {
    ConvertEach(dst, src, count, [x](float s, int64_t) { return TruncTo64(s * x); });
}
void ScaleToI64D(int64_t* dst, const double* src, int32_t count, double x) {
    ConvertEach(dst, src, count, [x](double s, int64_t) { return TruncTo64(s * x); });
}
void TruncateToI64F(int64_t* dst, const float* src, int32_t count) {
    ConvertEach(dst, src, count, [](float s, int64_t) { return TruncTo64(s); });
}
void TruncateToI64D(int64_t* dst, const double* src, int32_t count) {
    ConvertEach(dst, src, count, [](double s, int64_t) { return TruncTo64(s); });
}

void ScaleRampF(float* dst, const float* src, int32_t count, float gain, float step) {
    ScaleRampLoop(dst, src, count, gain, step);
}
void ScaleRampFToD(double* dst, const float* src, int32_t count, float gain, float step) {
    ScaleRampLoop(dst, src, count, gain, step);
}
void ScaleRampDToF(float* dst, const double* src, int32_t count, double gain, double step) {
    ScaleRampLoop(dst, src, count, gain, step);
}
void ScaleRampD(double* dst, const double* src, int32_t count, double gain, double step) {
    ScaleRampLoop(dst, src, count, gain, step);
}

void SplitIntFracF(int32_t* ints, float* fracs, const float* src, int32_t count) {
    SplitLoop(ints, fracs, src, count);
}
void SplitIntFracD(int32_t* ints, double* fracs, const double* src, int32_t count) {
    SplitLoop(ints, fracs, src, count);
}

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
