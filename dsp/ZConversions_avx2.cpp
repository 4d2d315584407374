#include "dsp/ZChainAvx2.h"
#include "dsp/ZConversions.h"

namespace kernels::avx2 {
namespace {

// block(k) for k = 0, 8, 16, ... while eight elements remain, then one(k)
// for each of the rest. Both compute the same, so the split changes nothing.
template <class Block, class One> void ByEights(int32_t count, Block block, One one) {
    int32_t k = 0;
    for (; k + 8 <= count; k += 8)
        block(k);
    for (; k < count; ++k)
        one(k);
}

__m256 Join(__m128 lo, __m128 hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}
__m256d WidenLow(__m256 v) {
    return _mm256_cvtps_pd(_mm256_castps256_ps128(v));
}
__m256d WidenHigh(__m256 v) {
    return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}
// Eight doubles from p rounded to float.
__m256 NarrowFrom(const double* p) {
    return Join(_mm256_cvtpd_ps(_mm256_loadu_pd(p)), _mm256_cvtpd_ps(_mm256_loadu_pd(p + 4)));
}
void StoreWide(double* p, __m256 v) {
    _mm256_storeu_pd(p, WidenLow(v));
    _mm256_storeu_pd(p + 4, WidenHigh(v));
}
void StoreNarrow(float* p, __m256d lo, __m256d hi) {
    _mm_storeu_ps(p, _mm256_cvtpd_ps(lo));
    _mm_storeu_ps(p + 4, _mm256_cvtpd_ps(hi));
}

// The scalar conversions the remainders use: the same instructions' rules.
int32_t Trunc32(float v) {
    return _mm_cvttss_si32(_mm_set_ss(v));
}
int32_t Trunc32(double v) {
    return _mm_cvttsd_si32(_mm_set_sd(v));
}
int64_t Trunc64(double v) {
    return _mm_cvttsd_si64(_mm_set_sd(v));
}
int16_t Low16(int32_t v) {
    return (int16_t)(uint16_t)(uint32_t)v;
}

// Eight 32-bit truncations from the products of eight floats or doubles.
__m256i Truncate8(__m256 v) {
    return _mm256_cvttps_epi32(v);
}
__m256i Truncate8(__m256d lo, __m256d hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(lo)), _mm256_cvttpd_epi32(hi),
                                   1);
}
// The low 16 bits of eight 32-bit integers.
void StoreLow16(int16_t* p, __m256i v) {
    const __m256i packed =
        _mm256_packus_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xffff)), _mm256_setzero_si256());
    _mm_storeu_si128((__m128i*)p, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

// Out of line: its buffer would make every caller set up an aligned frame.
[[gnu::noinline]] void StoreTrunc64OneByOne(int64_t* p, __m256d v) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, v);
    for (int k = 0; k < 4; ++k)
        p[k] = Trunc64(lanes[k]);
}

// Four 64-bit truncations. Values below 2^31 in magnitude go through the
// 32-bit conversion; below 2^51, once truncated, they sit exactly in the low
// bits of t + 1.5 * 2^52; others (and NaN) take the scalar conversion.
[[gnu::always_inline]] inline void StoreTrunc64(int64_t* p, __m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p31), _CMP_LT_OQ)) == 0xf) {
        _mm256_storeu_si256((__m256i*)p, _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(v)));
        return;
    }
    if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p51), _CMP_LT_OQ)) == 0xf) {
        const __m256d magic = _mm256_set1_pd(0x1.8p52);
        const __m256d t = _mm256_add_pd(_mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), magic);
        _mm256_storeu_si256((__m256i*)p,
                            _mm256_sub_epi64(_mm256_castpd_si256(t), _mm256_castpd_si256(magic)));
        return;
    }
    StoreTrunc64OneByOne(p, v);
}

template <class T, class Op> void SameType(T* dst, const T* src, int32_t count, Op op) {
    Map(dst, count, op, src, (const T*)dst);
}

// values (double) op= float src, in double.
template <class Op> void FloatIntoDouble(double* values, const float* src, int32_t count, Op op) {
    ByEights(
        count,
        [=](int32_t k) {
            const __m256 s = _mm256_loadu_ps(src + k);
            _mm256_storeu_pd(values + k, op(_mm256_loadu_pd(values + k), WidenLow(s)));
            _mm256_storeu_pd(values + k + 4, op(_mm256_loadu_pd(values + k + 4), WidenHigh(s)));
        },
        [=](int32_t k) {
            const __m256d v = op(_mm256_set1_pd(values[k]), _mm256_set1_pd((double)src[k]));
            values[k] = _mm256_cvtsd_f64(v);
        });
}

// values (float) op= double src rounded to float, in float.
template <class Op> void DoubleIntoFloat(float* values, const double* src, int32_t count, Op op) {
    ByEights(
        count,
        [=](int32_t k) {
            _mm256_storeu_ps(values + k, op(_mm256_loadu_ps(values + k), NarrowFrom(src + k)));
        },
        [=](int32_t k) {
            const __m256 v = op(_mm256_set1_ps(values[k]), _mm256_set1_ps((float)src[k]));
            values[k] = _mm256_cvtss_f32(v);
        });
}

template <class D, class S, class Op>
void ScaleRampBody(D* dst, const S* src, int32_t count, S gain, S step, Op block) {
    alignas(32) S gains[256 + 8];
    for (int32_t i = 0; i < count; i += 256) {
        const int32_t m = count - i < 256 ? count - i : 256;
        gain = FillChain(gains, m, gain, step);
        block(dst + i, src + i, gains, m);
    }
}

template <class T> void SplitBody(int32_t* ints, T* fracs, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    const auto zero = Vec::Zero();
    ByEights(
        count,
        [=](int32_t k) {
            if constexpr (sizeof(T) == 4) {
                const __m256 x = _mm256_loadu_ps(src + k);
                _mm256_storeu_si256((__m256i*)(ints + k), _mm256_cvttps_epi32(x));
                _mm256_storeu_ps(fracs + k, _mm256_sub_ps(x, _mm256_add_ps(Vec::Trunc(x), zero)));
            } else {
                const __m256d lo = _mm256_loadu_pd(src + k), hi = _mm256_loadu_pd(src + k + 4);
                _mm256_storeu_si256((__m256i*)(ints + k), Truncate8(lo, hi));
                _mm256_storeu_pd(fracs + k, _mm256_sub_pd(lo, _mm256_add_pd(Vec::Trunc(lo), zero)));
                _mm256_storeu_pd(fracs + k + 4, _mm256_sub_pd(hi, _mm256_add_pd(Vec::Trunc(hi), zero)));
            }
        },
        [=](int32_t k) {
            const T x = src[k];
            ints[k] = Trunc32(x);
            fracs[k] = x - (__builtin_trunc(x) + (T)0);
        });
}

} // namespace

void AddF(float* values, const float* src, int32_t count) {
    SameType(values, src, count, [](auto s, auto v) { return VecF::Add(v, s); });
}
void AddD(double* values, const double* src, int32_t count) {
    SameType(values, src, count, [](auto s, auto v) { return VecD::Add(v, s); });
}
void SubtractF(float* values, const float* src, int32_t count) {
    SameType(values, src, count, [](auto s, auto v) { return VecF::Sub(v, s); });
}
void SubtractD(double* values, const double* src, int32_t count) {
    SameType(values, src, count, [](auto s, auto v) { return VecD::Sub(v, s); });
}
void AddFIntoD(double* values, const float* src, int32_t count) {
    FloatIntoDouble(values, src, count, [](__m256d v, __m256d s) { return _mm256_add_pd(v, s); });
}
void SubtractFFromD(double* values, const float* src, int32_t count) {
    FloatIntoDouble(values, src, count, [](__m256d v, __m256d s) { return _mm256_sub_pd(v, s); });
}
void AddDIntoF(float* values, const double* src, int32_t count) {
    DoubleIntoFloat(values, src, count, [](__m256 v, __m256 s) { return _mm256_add_ps(v, s); });
}
void SubtractDFromF(float* values, const double* src, int32_t count) {
    DoubleIntoFloat(values, src, count, [](__m256 v, __m256 s) { return _mm256_sub_ps(v, s); });
}

void ScaleF(float* dst, const float* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    Map(
        dst, count, [vx](auto s) { return VecF::Mul(s, vx); }, src);
}
void ScaleD(double* dst, const double* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    Map(
        dst, count, [vx](auto s) { return VecD::Mul(s, vx); }, src);
}
void ScaleFToD(double* dst, const float* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    ByEights(
        count, [=](int32_t k) { StoreWide(dst + k, _mm256_mul_ps(_mm256_loadu_ps(src + k), vx)); },
        [=](int32_t k) { dst[k] = (double)(src[k] * x); });
}
void WidenScaleFToD(double* dst, const float* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    ByEights(
        count,
        [=](int32_t k) {
            const __m256 s = _mm256_loadu_ps(src + k);
            _mm256_storeu_pd(dst + k, _mm256_mul_pd(WidenLow(s), vx));
            _mm256_storeu_pd(dst + k + 4, _mm256_mul_pd(WidenHigh(s), vx));
        },
        [=](int32_t k) { dst[k] = (double)src[k] * x; });
}
void ScaleDToF(float* dst, const double* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    ByEights(
        count,
        [=](int32_t k) {
            StoreNarrow(dst + k, _mm256_mul_pd(_mm256_loadu_pd(src + k), vx),
                        _mm256_mul_pd(_mm256_loadu_pd(src + k + 4), vx));
        },
        [=](int32_t k) { dst[k] = (float)(src[k] * x); });
}
void NarrowScaleDToF(float* dst, const double* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    ByEights(
        count, [=](int32_t k) { _mm256_storeu_ps(dst + k, _mm256_mul_ps(NarrowFrom(src + k), vx)); },
        [=](int32_t k) { dst[k] = (float)src[k] * x; });
}

void ScaleToI16F(int16_t* dst, const float* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    ByEights(
        count,
        [=](int32_t k) { StoreLow16(dst + k, Truncate8(_mm256_mul_ps(_mm256_loadu_ps(src + k), vx))); },
        [=](int32_t k) { dst[k] = Low16(Trunc32(src[k] * x)); });
}
void ScaleToI16D(int16_t* dst, const double* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    ByEights(
        count,
        [=](int32_t k) {
            StoreLow16(dst + k, Truncate8(_mm256_mul_pd(_mm256_loadu_pd(src + k), vx),
                                          _mm256_mul_pd(_mm256_loadu_pd(src + k + 4), vx)));
        },
        [=](int32_t k) { dst[k] = Low16(Trunc32(src[k] * x)); });
}
void ScaleToI32F(int32_t* dst, const float* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    ByEights(
        count,
        [=](int32_t k) {
            _mm256_storeu_si256((__m256i*)(dst + k), Truncate8(_mm256_mul_ps(_mm256_loadu_ps(src + k), vx)));
        },
        [=](int32_t k) { dst[k] = Trunc32(src[k] * x); });
}
void ScaleToI32D(int32_t* dst, const double* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    ByEights(
        count,
        [=](int32_t k) {
            _mm256_storeu_si256((__m256i*)(dst + k),
                                Truncate8(_mm256_mul_pd(_mm256_loadu_pd(src + k), vx),
                                          _mm256_mul_pd(_mm256_loadu_pd(src + k + 4), vx)));
        },
        [=](int32_t k) { dst[k] = Trunc32(src[k] * x); });
}
// A float product widens to double exactly, and converts as the float would.
void ScaleToI64F(int64_t* dst, const float* src, int32_t count, float x) {
    const __m256 vx = _mm256_set1_ps(x);
    ByEights(
        count,
        [=](int32_t k) {
            const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(src + k), vx);
            StoreTrunc64(dst + k, WidenLow(v));
            StoreTrunc64(dst + k + 4, WidenHigh(v));
        },
        [=](int32_t k) { dst[k] = Trunc64((double)(src[k] * x)); });
}
void ScaleToI64D(int64_t* dst, const double* src, int32_t count, double x) {
    const __m256d vx = _mm256_set1_pd(x);
    ByEights(
        count,
        [=](int32_t k) {
            StoreTrunc64(dst + k, _mm256_mul_pd(_mm256_loadu_pd(src + k), vx));
            StoreTrunc64(dst + k + 4, _mm256_mul_pd(_mm256_loadu_pd(src + k + 4), vx));
        },
        [=](int32_t k) { dst[k] = Trunc64(src[k] * x); });
}
void TruncateToI64F(int64_t* dst, const float* src, int32_t count) {
    ByEights(
        count,
        [=](int32_t k) {
            const __m256 v = _mm256_loadu_ps(src + k);
            StoreTrunc64(dst + k, WidenLow(v));
            StoreTrunc64(dst + k + 4, WidenHigh(v));
        },
        [=](int32_t k) { dst[k] = Trunc64((double)src[k]); });
}
void TruncateToI64D(int64_t* dst, const double* src, int32_t count) {
    ByEights(
        count,
        [=](int32_t k) {
            StoreTrunc64(dst + k, _mm256_loadu_pd(src + k));
            StoreTrunc64(dst + k + 4, _mm256_loadu_pd(src + k + 4));
        },
        [=](int32_t k) { dst[k] = Trunc64(src[k]); });
}

void ScaleRampF(float* dst, const float* src, int32_t count, float gain, float step) {
    ScaleRampBody(dst, src, count, gain, step, [](float* d, const float* s, const float* g, int32_t m) {
        ApplyGains(
            d, m, g, [](auto vg, auto x) { return VecF::Mul(x, vg); }, s);
    });
}
void ScaleRampD(double* dst, const double* src, int32_t count, double gain, double step) {
    ScaleRampBody(dst, src, count, gain, step, [](double* d, const double* s, const double* g, int32_t m) {
        ApplyGains(
            d, m, g, [](auto vg, auto x) { return VecD::Mul(x, vg); }, s);
    });
}
void ScaleRampFToD(double* dst, const float* src, int32_t count, float gain, float step) {
    ScaleRampBody(dst, src, count, gain, step, [](double* d, const float* s, const float* g, int32_t m) {
        ByEights(
            m,
            [=](int32_t k) {
                StoreWide(d + k, _mm256_mul_ps(_mm256_loadu_ps(s + k), _mm256_loadu_ps(g + k)));
            },
            [=](int32_t k) { d[k] = (double)(s[k] * g[k]); });
    });
}
void ScaleRampDToF(float* dst, const double* src, int32_t count, double gain, double step) {
    ScaleRampBody(dst, src, count, gain, step, [](float* d, const double* s, const double* g, int32_t m) {
        ByEights(
            m,
            [=](int32_t k) {
                StoreNarrow(d + k, _mm256_mul_pd(_mm256_loadu_pd(s + k), _mm256_loadu_pd(g + k)),
                            _mm256_mul_pd(_mm256_loadu_pd(s + k + 4), _mm256_loadu_pd(g + k + 4)));
            },
            [=](int32_t k) { d[k] = (float)(s[k] * g[k]); });
    });
}

void SplitIntFracF(int32_t* ints, float* fracs, const float* src, int32_t count) {
    SplitBody(ints, fracs, src, count);
}
void SplitIntFracD(int32_t* ints, double* fracs, const double* src, int32_t count) {
    SplitBody(ints, fracs, src, count);
}

} // namespace kernels::avx2
