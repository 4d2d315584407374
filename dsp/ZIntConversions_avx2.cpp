#include "dsp/ZIntConversions.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZWrapping.h"

namespace kernels::avx2 {
namespace {

// Eight 32-bit integers a step, converted to float or double; the rest one
// at a time by the same rules.
__m256i LoadInts(const int32_t* p) {
    return _mm256_loadu_si256((const __m256i*)p);
}

// Stores eight results of op(converted integers, the outputs' old values).
template <class Op> void EightFloats(float* dst, __m256i ints, Op op) {
    _mm256_storeu_ps(dst, op(_mm256_cvtepi32_ps(ints), _mm256_loadu_ps(dst)));
}
template <class Op> void EightFloats(double* dst, __m256i ints, Op op) {
    const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(ints));
    const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1));
    _mm256_storeu_pd(dst, op(lo, _mm256_loadu_pd(dst)));
    _mm256_storeu_pd(dst + 4, op(hi, _mm256_loadu_pd(dst + 4)));
}

// The same for integers straight from memory: doubles convert each half
// from its own 16-byte load, with no extraction of the upper half.
template <class Op> void EightFloatsFrom(float* dst, const int32_t* src, Op op) {
    EightFloats(dst, LoadInts(src), op);
}
template <class Op> void EightFloatsFrom(double* dst, const int32_t* src, Op op) {
    const __m256d lo = _mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)src));
    const __m256d hi = _mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)(src + 4)));
    _mm256_storeu_pd(dst, op(lo, _mm256_loadu_pd(dst)));
    _mm256_storeu_pd(dst + 4, op(hi, _mm256_loadu_pd(dst + 4)));
}

template <class D, class Vector, class One>
void FromInt32(D* dst, const int32_t* src, int32_t count, Vector vector, One one) {
    int32_t i = 0;
    // Single elements up to a 32-byte boundary of the output: no vector store
    // then splits a cache line.
    for (; i < count && ((uintptr_t)(dst + i) & 31) != 0; ++i)
        dst[i] = one(src[i], dst[i], i);
    for (; i + 8 <= count; i += 8)
        vector(dst + i, src + i, i);
    for (; i < count; ++i)
        dst[i] = one(src[i], dst[i], i);
}

// 64-bit sources have no vector conversion in AVX2: the same element loop
// in the wider encoding.
template <class D, class Op> void FromInt64(D* dst, const int64_t* src, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i], dst[i]);
}

} // namespace

#define TZ_INT32_INTO_FLOAT(F, D, Vec)                                                                       \
    void AddI32Into##F(D* values, const int32_t* src, int32_t count) {                                       \
        FromInt32(                                                                                           \
            values, src, count,                                                                              \
            [](D* d, const int32_t* s, int32_t) {                                                            \
                EightFloatsFrom(d, s, [](auto c, auto old) { return Vec::Add(c, old); });                    \
            },                                                                                               \
            [](int32_t s, D v, int32_t) { return (D)s + v; });                                               \
    }                                                                                                        \
    void SubtractI32From##F(D* values, const int32_t* src, int32_t count) {                                  \
        FromInt32(                                                                                           \
            values, src, count,                                                                              \
            [](D* d, const int32_t* s, int32_t) {                                                            \
                EightFloatsFrom(d, s, [](auto c, auto old) { return Vec::Sub(old, c); });                    \
            },                                                                                               \
            [](int32_t s, D v, int32_t) { return v - (D)s; });                                               \
    }                                                                                                        \
    void ScaleI32To##F(D* dst, const int32_t* src, int32_t count, int32_t a) {                               \
        const __m256i va = _mm256_set1_epi32(a);                                                             \
        FromInt32(                                                                                           \
            dst, src, count,                                                                                 \
            [va](D* d, const int32_t* s, int32_t) {                                                          \
                EightFloats(d, _mm256_mullo_epi32(va, LoadInts(s)), [](auto c, auto) { return c; });         \
            },                                                                                               \
            [a](int32_t s, D, int32_t) { return (D)WrapMul(a, s); });                                        \
    }                                                                                                        \
    void ConvertScaleI32To##F(D* dst, const int32_t* src, int32_t count, D x) {                              \
        const auto vx = Vec::Set(x);                                                                         \
        FromInt32(                                                                                           \
            dst, src, count,                                                                                 \
            [vx](D* d, const int32_t* s, int32_t) {                                                          \
                EightFloatsFrom(d, s, [vx](auto c, auto) { return Vec::Mul(c, vx); });                       \
            },                                                                                               \
            [x](int32_t s, D, int32_t) { return (D)s * x; });                                                \
    }                                                                                                        \
    /* The gains a + i * step of eight lanes, exact in wrapping 32-bit words. */                             \
    void ScaleRampI32To##F(D* dst, const int32_t* src, int32_t count, int32_t a, int32_t step) {             \
        const __m256i lanes =                                                                                \
            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step));          \
        FromInt32(                                                                                           \
            dst, src, count,                                                                                 \
            [=](D* d, const int32_t* s, int32_t i) {                                                         \
                const __m256i gains =                                                                        \
                    _mm256_add_epi32(_mm256_set1_epi32(WrapAdd(a, WrapMul(i, step))), lanes);                \
                EightFloats(d, _mm256_mullo_epi32(gains, LoadInts(s)), [](auto c, auto) { return c; });      \
            },                                                                                               \
            [=](int32_t s, D, int32_t i) { return (D)WrapMul(WrapAdd(a, WrapMul(i, step)), s); });           \
    }
TZ_INT32_INTO_FLOAT(F, float, VecF)
TZ_INT32_INTO_FLOAT(D, double, VecD)
#undef TZ_INT32_INTO_FLOAT

#define TZ_INT64_INTO_FLOAT(F, D)                                                                            \
    void AddI64Into##F(D* values, const int64_t* src, int32_t count) {                                       \
        FromInt64(values, src, count, [](int64_t s, D v) { return (D)s + v; });                              \
    }                                                                                                        \
    void SubtractI64From##F(D* values, const int64_t* src, int32_t count) {                                  \
        FromInt64(values, src, count, [](int64_t s, D v) { return v - (D)s; });                              \
    }                                                                                                        \
    void ScaleI64To##F(D* dst, const int64_t* src, int32_t count, int64_t a) {                               \
        FromInt64(dst, src, count, [a](int64_t s, D) { return (D)WrapMul(a, s); });                          \
    }                                                                                                        \
    void ConvertScaleI64To##F(D* dst, const int64_t* src, int32_t count, D x) {                              \
        FromInt64(dst, src, count, [x](int64_t s, D) { return (D)s * x; });                                  \
    }                                                                                                        \
    void ScaleRampI64To##F(D* dst, const int64_t* src, int32_t count, int64_t a, int64_t step) {             \
        for (int32_t i = 0; i < count; ++i) {                                                                \
            dst[i] = (D)WrapMul(a, src[i]);                                                                  \
            a = WrapAdd(a, step);                                                                            \
        }                                                                                                    \
    }
TZ_INT64_INTO_FLOAT(F, float)
TZ_INT64_INTO_FLOAT(D, double)
#undef TZ_INT64_INTO_FLOAT

} // namespace kernels::avx2
