#include "dsp/ZApproxAvx512.h"
#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZSegmentArrays.h"

// The AVX2 bodies' formulas on wider blocks: every element a vector block
// covers gets the bits the AVX2 body gives it, and the last elements (fewer
// than 4 floats or 2 doubles) go through the maths library as there.
namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Single elements at any address, even off their natural boundary.
template <class T> T Get(const T* p) {
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void Put(T* p, T v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// Blocks of 16 floats, then one of 8 and one of 4 (masked: the other lanes
// hold zeros, whose special values stay in their own lanes), then the last
// 0 to 3 one by one. Each block is read whole before it is written.
template <class Block, class Tail>
void Passes(float* out, const float* in, int32_t count, Block block, Tail tail) {
    int32_t i = 0;
    for (; count - i >= 16; i += 16)
        _mm512_storeu_ps(out + i, block(_mm512_loadu_ps(in + i)));
    for (const int32_t width : {8, 4}) {
        if (count - i >= width) {
            const __mmask16 m = Vec16F::TailMask(width);
            Vec16F::StoreTail(out + i, m, block(Vec16F::LoadTail(in + i, m)));
            i += width;
        }
    }
    for (; i < count; ++i)
        Put(out + i, tail(Get(in + i)));
}

// Blocks of 8 doubles, one of 4, one of 2, then the last one.
template <class Block, class Tail>
void Passes(double* out, const double* in, int32_t count, Block block, Tail tail) {
    int32_t i = 0;
    for (; count - i >= 8; i += 8)
        _mm512_storeu_pd(out + i, block(_mm512_loadu_pd(in + i)));
    for (const int32_t width : {4, 2}) {
        if (count - i >= width) {
            const __mmask8 m = Vec8D::TailMask(width);
            Vec8D::StoreTail(out + i, m, block(Vec8D::LoadTail(in + i, m)));
            i += width;
        }
    }
    for (; i < count; ++i)
        Put(out + i, tail(Get(in + i)));
}

} // namespace

void StairsArrayF(const StairsParamsF* params, float* out, const float* in, int32_t count) {
    const StairsParamsF p = *params;
    const __m512 origin = S16F(p.Origin), scale = S16F(p.Scale), base = S16F(p.Base),
                 height = S16F(p.StepHeight);
    Passes(
        out, in, count,
        [&](__m512 x) {
            const __m512 g = _mm512_mul_ps(_mm512_sub_ps(x, origin), scale);
            return Fma16F(IntToFloat16(Truncate16(g)), height, base);
        },
        // The last elements truncate in floating point.
        [&p](float x) {
            return __builtin_fmaf(__builtin_truncf((x - p.Origin) * p.Scale), p.StepHeight, p.Base);
        });
}

void StairsArrayD(const StairsParamsD* params, double* out, const double* in, int32_t count) {
    const StairsParamsD p = *params;
    const __m512d origin = S8D(p.Origin), scale = S8D(p.Scale), base = S8D(p.Base),
                  height = S8D(p.StepHeight);
    Passes(
        out, in, count,
        [&](__m512d x) {
            const __m512d g = _mm512_mul_pd(_mm512_sub_pd(x, origin), scale);
            return Fma8D(IntToDouble8(Truncate8(g)), height, base);
        },
        [&p](double x) {
            return __builtin_fma(__builtin_trunc((x - p.Origin) * p.Scale), p.StepHeight, p.Base);
        });
}

void SineSegmentArrayF(const SineSegmentParamsF* params, float* out, const float* in, int32_t count) {
    const SineSegmentParamsF p = *params;
    const float quarter = -1.5707964f;
    const __m512 origin = S16F(p.Origin), scale = S16F(p.Scale), base = S16F(p.Base),
                 amplitude = S16F(p.Amplitude);
    Passes(
        out, in, count,
        [&](__m512 x) {
            const __m512 t = Fma16F(_mm512_sub_ps(x, origin), scale, S16F(quarter));
            return Fma16F(SineApprox16F(t), amplitude, base);
        },
        [&p, quarter](float x) {
            return __builtin_fmaf(__builtin_sinf(__builtin_fmaf(x - p.Origin, p.Scale, quarter)), p.Amplitude,
                                  p.Base);
        });
}

void SineSegmentArrayD(const SineSegmentParamsD* params, double* out, const double* in, int32_t count) {
    const SineSegmentParamsD p = *params;
    const double quarter = -1.5707963267948966;
    const __m512d origin = S8D(p.Origin), scale = S8D(p.Scale), base = S8D(p.Base),
                  amplitude = S8D(p.Amplitude);
    Passes(
        out, in, count,
        [&](__m512d x) {
            const __m512d t = Fma8D(_mm512_sub_pd(x, origin), scale, S8D(quarter));
            return Fma8D(SineApprox8D(t), amplitude, base);
        },
        [&p, quarter](double x) {
            return __builtin_fma(__builtin_sin(__builtin_fma(x - p.Origin, p.Scale, quarter)), p.Amplitude,
                                 p.Base);
        });
}

// Differences 1 - u^p not above 0, NaN among them, count as 0, as in the
// generic body (and as the AVX2 body's max gives).
void PowerCurveArrayF(const PowerCurveParamsF* params, float* out, const float* in, int32_t count) {
    const PowerCurveParamsF p = *params;
    const __m512 offset = S16F(p.Offset), scale = S16F(p.Scale), base = S16F(p.Base),
                 amplitude = S16F(p.Amplitude);
    const __m512 inner = S16F(p.InnerExponent), outer = S16F(p.OuterExponent), one = S16F(1.0f);
    Passes(
        out, in, count,
        [&](__m512 x) {
            const __m512 u = _mm512_mul_ps(_mm512_add_ps(offset, x), scale);
            const __m512 P = ExpApprox16F(_mm512_mul_ps(inner, LogApprox16F(u)));
            const __m512 d = _mm512_sub_ps(one, P);
            const __m512 w = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(d, _mm512_setzero_ps(), _CMP_GT_OQ), d);
            const __m512 Q = ExpApprox16F(_mm512_mul_ps(outer, LogApprox16F(w)));
            return Fma16F(_mm512_sub_ps(one, Q), amplitude, base);
        },
        [&p](float x) {
            const float d = 1.0f - __builtin_powf((p.Offset + x) * p.Scale, p.InnerExponent);
            const float q = __builtin_powf(d > 0 ? d : 0.0f, p.OuterExponent);
            return __builtin_fmaf(1.0f - q, p.Amplitude, p.Base);
        });
}

void PowerCurveArrayD(const PowerCurveParamsD* params, double* out, const double* in, int32_t count) {
    const PowerCurveParamsD p = *params;
    const __m512d offset = S8D(p.Offset), scale = S8D(p.Scale), base = S8D(p.Base),
                  amplitude = S8D(p.Amplitude);
    const __m512d inner = S8D(p.InnerExponent), outer = S8D(p.OuterExponent), one = S8D(1.0);
    Passes(
        out, in, count,
        [&](__m512d x) {
            const __m512d u = _mm512_mul_pd(_mm512_add_pd(offset, x), scale);
            const __m512d P = ExpApprox8D(_mm512_mul_pd(inner, LogApprox8D(u)));
            const __m512d d = _mm512_sub_pd(one, P);
            const __m512d w = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_GT_OQ), d);
            const __m512d Q = ExpApprox8D(_mm512_mul_pd(outer, LogApprox8D(w)));
            return Fma8D(_mm512_sub_pd(one, Q), amplitude, base);
        },
        [&p](double x) {
            const double d = 1.0 - __builtin_pow((p.Offset + x) * p.Scale, p.InnerExponent);
            const double q = __builtin_pow(d > 0 ? d : 0.0, p.OuterExponent);
            return __builtin_fma(1.0 - q, p.Amplitude, p.Base);
        });
}

} // namespace kernels::TZ_AVX512_NAMESPACE
