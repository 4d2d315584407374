#include "dsp/ZApproxAvx2.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZSegmentArrays.h"

namespace kernels::avx2 {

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

// Blocks of 8 floats, then one block of 4 (both halves of the vector hold
// the same four, so a test over the vector sees only real elements), then
// the last 0 to 3 one by one. Each block is read whole before it is written.
template <class Block, class Tail>
void Passes(float* out, const float* in, int32_t count, Block block, Tail tail) {
    int32_t i = 0;
    // Two blocks a step: their long chains of approximation steps overlap.
    for (; count - i >= 16; i += 16) {
        const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
        const __m256 ya = block(a), yb = block(b);
        _mm256_storeu_ps(out + i, ya);
        _mm256_storeu_ps(out + i + 8, yb);
    }
    for (; count - i >= 8; i += 8)
        _mm256_storeu_ps(out + i, block(_mm256_loadu_ps(in + i)));
    if (count - i >= 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(block(_mm256_set_m128(x, x))));
        i += 4;
    }
    for (; i < count; ++i)
        Put(out + i, tail(Get(in + i)));
}

// Blocks of 4 doubles, one block of 2, then the last one.
template <class Block, class Tail>
void Passes(double* out, const double* in, int32_t count, Block block, Tail tail) {
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        _mm256_storeu_pd(out + i, block(_mm256_loadu_pd(in + i)));
    if (count - i >= 2) {
        const __m128d x = _mm_loadu_pd(in + i);
        _mm_storeu_pd(out + i, _mm256_castpd256_pd128(block(_mm256_set_m128d(x, x))));
        i += 2;
    }
    for (; i < count; ++i)
        Put(out + i, tail(Get(in + i)));
}

} // namespace

void StairsArrayF(const StairsParamsF* params, float* out, const float* in, int32_t count) {
    const StairsParamsF p = *params;
    const __m256 origin = SF(p.Origin), scale = SF(p.Scale), base = SF(p.Base), height = SF(p.StepHeight);
    Passes(
        out, in, count,
        [&](__m256 x) {
            const __m256 g = _mm256_mul_ps(_mm256_sub_ps(x, origin), scale);
            return FmaF(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(g)), height, base);
        },
        // The last elements truncate in floating point.
        [&p](float x) {
            return __builtin_fmaf(__builtin_truncf((x - p.Origin) * p.Scale), p.StepHeight, p.Base);
        });
}

void StairsArrayD(const StairsParamsD* params, double* out, const double* in, int32_t count) {
    const StairsParamsD p = *params;
    const __m256d origin = SD(p.Origin), scale = SD(p.Scale), base = SD(p.Base), height = SD(p.StepHeight);
    Passes(
        out, in, count,
        [&](__m256d x) {
            const __m256d g = _mm256_mul_pd(_mm256_sub_pd(x, origin), scale);
            return FmaD(_mm256_cvtepi32_pd(_mm256_cvttpd_epi32(g)), height, base);
        },
        [&p](double x) {
            return __builtin_fma(__builtin_trunc((x - p.Origin) * p.Scale), p.StepHeight, p.Base);
        });
}

void SineSegmentArrayF(const SineSegmentParamsF* params, float* out, const float* in, int32_t count) {
    const SineSegmentParamsF p = *params;
    const float quarter = -1.5707964f;
    const __m256 origin = SF(p.Origin), scale = SF(p.Scale), base = SF(p.Base), amplitude = SF(p.Amplitude);
    Passes(
        out, in, count,
        [&](__m256 x) {
            const __m256 t = FmaF(_mm256_sub_ps(x, origin), scale, SF(quarter));
            return FmaF(SineApproxF(t), amplitude, base);
        },
        [&p, quarter](float x) {
            return __builtin_fmaf(__builtin_sinf(__builtin_fmaf(x - p.Origin, p.Scale, quarter)), p.Amplitude,
                                  p.Base);
        });
}

void SineSegmentArrayD(const SineSegmentParamsD* params, double* out, const double* in, int32_t count) {
    const SineSegmentParamsD p = *params;
    const double quarter = -1.5707963267948966;
    const __m256d origin = SD(p.Origin), scale = SD(p.Scale), base = SD(p.Base), amplitude = SD(p.Amplitude);
    Passes(
        out, in, count,
        [&](__m256d x) {
            const __m256d t = FmaD(_mm256_sub_pd(x, origin), scale, SD(quarter));
            return FmaD(SineApproxD(t), amplitude, base);
        },
        [&p, quarter](double x) {
            return __builtin_fma(__builtin_sin(__builtin_fma(x - p.Origin, p.Scale, quarter)), p.Amplitude,
                                 p.Base);
        });
}

// The clamp of 1 - u^p to 0 takes NaN differences to 0 too (max returns its
// second operand for NaN), as the generic body does.
void PowerCurveArrayF(const PowerCurveParamsF* params, float* out, const float* in, int32_t count) {
    const PowerCurveParamsF p = *params;
    const __m256 offset = SF(p.Offset), scale = SF(p.Scale), base = SF(p.Base), amplitude = SF(p.Amplitude);
    const __m256 inner = SF(p.InnerExponent), outer = SF(p.OuterExponent), one = SF(1.0f);
    Passes(
        out, in, count,
        [&](__m256 x) {
            const __m256 u = _mm256_mul_ps(_mm256_add_ps(offset, x), scale);
            const __m256 P = ExpApproxF(_mm256_mul_ps(inner, LogApproxF(u)));
            const __m256 w = _mm256_max_ps(_mm256_sub_ps(one, P), _mm256_setzero_ps());
            const __m256 Q = ExpApproxF(_mm256_mul_ps(outer, LogApproxF(w)));
            return FmaF(_mm256_sub_ps(one, Q), amplitude, base);
        },
        [&p](float x) {
            const float d = 1.0f - __builtin_powf((p.Offset + x) * p.Scale, p.InnerExponent);
            const float q = __builtin_powf(d > 0 ? d : 0.0f, p.OuterExponent);
            return __builtin_fmaf(1.0f - q, p.Amplitude, p.Base);
        });
}

void PowerCurveArrayD(const PowerCurveParamsD* params, double* out, const double* in, int32_t count) {
    const PowerCurveParamsD p = *params;
    const __m256d offset = SD(p.Offset), scale = SD(p.Scale), base = SD(p.Base), amplitude = SD(p.Amplitude);
    const __m256d inner = SD(p.InnerExponent), outer = SD(p.OuterExponent), one = SD(1.0);
    Passes(
        out, in, count,
        [&](__m256d x) {
            const __m256d u = _mm256_mul_pd(_mm256_add_pd(offset, x), scale);
            const __m256d P = ExpApproxD(_mm256_mul_pd(inner, LogApproxD(u)));
            const __m256d w = _mm256_max_pd(_mm256_sub_pd(one, P), _mm256_setzero_pd());
            const __m256d Q = ExpApproxD(_mm256_mul_pd(outer, LogApproxD(w)));
            return FmaD(_mm256_sub_pd(one, Q), amplitude, base);
        },
        [&p](double x) {
            const double d = 1.0 - __builtin_pow((p.Offset + x) * p.Scale, p.InnerExponent);
            const double q = __builtin_pow(d > 0 ? d : 0.0, p.OuterExponent);
            return __builtin_fma(1.0 - q, p.Amplitude, p.Base);
        });
}

} // namespace kernels::avx2
