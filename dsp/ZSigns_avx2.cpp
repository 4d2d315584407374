#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSigns.h"

namespace kernels::avx2 {
namespace {

// kLanes flag bytes (0 or 1) from the lane bits of a compare.
template <class Vec> void StoreFlags(uint8_t* flags, int32_t bits) {
    if constexpr (Vec::kLanes == 8) {
        const uint64_t bytes = _pdep_u64((uint64_t)bits, 0x0101010101010101ull);
        __builtin_memcpy(flags, &bytes, 8);
    } else {
        const uint32_t bytes = _pdep_u32((uint32_t)bits, 0x01010101u);
        __builtin_memcpy(flags, &bytes, 4);
    }
}

// Lanes whose flag byte is not 0 get the sign bit; the others 0.
template <class Vec> typename Vec::V SignsOfFlags(const uint8_t* flags) {
    if constexpr (Vec::kLanes == 8) {
        const __m256i wide = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)flags));
        const __m256i clear = _mm256_cmpeq_epi32(wide, _mm256_setzero_si256());
        return _mm256_castsi256_ps(_mm256_andnot_si256(clear, _mm256_set1_epi32(INT32_MIN)));
    } else {
        int32_t four;
        __builtin_memcpy(&four, flags, 4);
        const __m256i wide = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
        const __m256i clear = _mm256_cmpeq_epi64(wide, _mm256_setzero_si256());
        return _mm256_castsi256_pd(_mm256_andnot_si256(clear, _mm256_set1_epi64x(INT64_MIN)));
    }
}

template <class T> void NegateArray(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Negate(x); }, src);
}

template <class T> void OneMinusArray(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    const auto one = Vec::Set(T(1));
    Map(
        dst, count, [one](auto x) { return Vec::Sub(one, x); }, src);
}

template <class T> void SignFlags(uint8_t* flags, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t i = 0;
    for (; i + L <= count; i += L)
        StoreFlags<Vec>(flags + i, Vec::Bits(Vec::Less(Vec::Load(src + i), Vec::Zero())));
    for (; i < count; ++i)
        flags[i] = src[i] < 0 ? 1 : 0;
}

template <class T> void SplitSignMagnitude(uint8_t* flags, T* magnitudes, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t i = 0;
    for (; i + L <= count; i += L) {
        const auto v = Vec::Load(src + i);
        const auto negated = Vec::Negate(v);
        StoreFlags<Vec>(flags + i, Vec::Bits(Vec::GreaterEqual(negated, v)));
        Vec::Store(magnitudes + i, Vec::Select(Vec::Greater(negated, v), negated, v));
    }
    for (; i < count; ++i) {
        const T v = src[i];
        const T negated = -v;
        flags[i] = negated >= v ? 1 : 0;
        magnitudes[i] = negated > v ? negated : v;
    }
}

template <class T> void ApplySignFlags(T* dst, const T* src, const uint8_t* flags, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t i = 0;
    for (; i + 2 * L <= count; i += 2 * L) {
        const auto a = Vec::Xor(Vec::Load(src + i), SignsOfFlags<Vec>(flags + i));
        const auto b = Vec::Xor(Vec::Load(src + i + L), SignsOfFlags<Vec>(flags + i + L));
        Vec::Store(dst + i, a);
        Vec::Store(dst + i + L, b);
    }
    for (; i + L <= count; i += L)
        Vec::Store(dst + i, Vec::Xor(Vec::Load(src + i), SignsOfFlags<Vec>(flags + i)));
    for (; i < count; ++i)
        dst[i] = flags[i] != 0 ? -src[i] : src[i];
}

} // namespace

void NegateInPlaceF(float* values, int32_t count) {
    NegateArray(values, values, count);
}
void NegateInPlaceD(double* values, int32_t count) {
    NegateArray(values, values, count);
}
void NegateF(float* dst, const float* src, int32_t count) {
    NegateArray(dst, src, count);
}
void NegateD(double* dst, const double* src, int32_t count) {
    NegateArray(dst, src, count);
}
void OneMinusInPlaceF(float* values, int32_t count) {
    OneMinusArray(values, values, count);
}
void OneMinusInPlaceD(double* values, int32_t count) {
    OneMinusArray(values, values, count);
}
void OneMinusF(float* dst, const float* src, int32_t count) {
    OneMinusArray(dst, src, count);
}
void OneMinusD(double* dst, const double* src, int32_t count) {
    OneMinusArray(dst, src, count);
}
void SignFlagsF(uint8_t* flags, const float* src, int32_t count) {
    SignFlags(flags, src, count);
}
void SignFlagsD(uint8_t* flags, const double* src, int32_t count) {
    SignFlags(flags, src, count);
}
void SplitSignMagnitudeF(uint8_t* flags, float* magnitudes, const float* src, int32_t count) {
    SplitSignMagnitude(flags, magnitudes, src, count);
}
void SplitSignMagnitudeD(uint8_t* flags, double* magnitudes, const double* src, int32_t count) {
    SplitSignMagnitude(flags, magnitudes, src, count);
}
void ApplySignFlagsF(float* dst, const float* src, const uint8_t* flags, int32_t count) {
    ApplySignFlags(dst, src, flags, count);
}
void ApplySignFlagsD(double* dst, const double* src, const uint8_t* flags, int32_t count) {
    ApplySignFlags(dst, src, flags, count);
}

} // namespace kernels::avx2
