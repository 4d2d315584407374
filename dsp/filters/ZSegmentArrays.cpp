#include "dsp/filters/ZSegmentArrays.h"

#include <emmintrin.h>

#include <cmath>

namespace kernels::generic {

namespace {

// The processor's truncation: defined for NaN and out-of-range values,
// which a C++ cast is not.
int32_t Truncate(float v) {
    return _mm_cvttss_si32(_mm_set_ss(v));
}
int32_t Truncate(double v) {
    return _mm_cvttsd_si32(_mm_set_sd(v));
}

// Each function works in groups of 4 floats or 2 doubles and then one by
// one; the formula per element is the same, so the grouping only shapes the
// loop.
template <class T, class Element> void Map(T* out, const T* in, int32_t count, Element element) {
    constexpr int32_t group = sizeof(T) == 4 ? 4 : 2;
    int32_t i = 0;
    for (; count - i >= group; i += group) {
        T values[group];
        for (int32_t k = 0; k < group; ++k)
            values[k] = element(in[i + k]);
        for (int32_t k = 0; k < group; ++k)
            out[i + k] = values[k];
    }
    for (; i < count; ++i)
        out[i] = element(in[i]);
}

template <class T> void Stairs(const ZStairsParams<T>& p, T* out, const T* in, int32_t count) {
    Map(out, in, count, [&p](T x) {
        const T k = (T)Truncate((x - p.Origin) * p.Scale);
        return k * p.StepHeight + p.Base;
    });
}

template <class T> void SineSegment(const ZSineSegmentParams<T>& p, T* out, const T* in, int32_t count) {
    const T quarter = sizeof(T) == 4 ? (T)-1.5707964f : (T)-1.5707963267948966;
    Map(out, in, count, [&p, quarter](T x) {
        const T t = (x - p.Origin) * p.Scale + quarter;
        return std::sin(t) * p.Amplitude + p.Base;
    });
}

template <class T> void PowerCurve(const ZPowerCurveParams<T>& p, T* out, const T* in, int32_t count) {
    Map(out, in, count, [&p](T x) {
        const T inner = std::pow((x + p.Offset) * p.Scale, p.InnerExponent);
        const T difference = (T)1 - inner;
        // NaN counts as 0.
        const T w = difference > 0 ? difference : (T)0;
        const T outer = std::pow(w, p.OuterExponent);
        return ((T)1 - outer) * p.Amplitude + p.Base;
    });
}

} // namespace

#include "dsp/filters/ZSegmentArraysBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(StairsArrayF);
TZ_KERNEL_GENERIC_AVX2_AVX512(StairsArrayD);
TZ_KERNEL_GENERIC_AVX2_AVX512(SineSegmentArrayF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SineSegmentArrayD);
TZ_KERNEL_GENERIC_AVX2_AVX512(PowerCurveArrayF);
TZ_KERNEL_GENERIC_AVX2_AVX512(PowerCurveArrayD);
