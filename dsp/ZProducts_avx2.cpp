#include "dsp/ZKernelAvx2.h"
#include "dsp/ZProducts.h"

namespace kernels::avx2 {
namespace {

// op(k, load, store) for each vector of elements k .. k + L - 1, the last one
// masked: load and store touch only the elements below count.
template <class T, class Op> void EachVector(int32_t count, Op op) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t k = 0;
    for (; k + L <= count; k += L)
        op(
            k, [](const T* p) { return Vec::Load(p); }, [](T* p, auto v) { Vec::Store(p, v); });
    if (k < count) {
        const auto mask = Vec::TailMask(count - k);
        op(
            k, [mask](const T* p) { return Vec::LoadTail(p, mask); },
            [mask](T* p, auto v) { Vec::StoreTail(p, mask, v); });
    }
}

// The product is made once; first is updated before second, as in the
// generic bodies, so that aliased arrays give the same result.
template <bool Add, class T, class Product> void ToTwo(T* first, T* second, int32_t count, Product product) {
    using Vec = typename VecOf<T>::Type;
    EachVector<T>(count, [&](int32_t k, auto load, auto store) {
        const auto x = product(k, load);
        if constexpr (Add) {
            store(first + k, Vec::Add(load(first + k), x));
            store(second + k, Vec::Add(load(second + k), x));
        } else {
            store(second + k, x);
            store(first + k, x);
        }
    });
}

template <bool Add, class T> void ScaleToTwoBody(T* first, T* second, const T* src, int32_t count, T gain) {
    using Vec = typename VecOf<T>::Type;
    const auto vg = Vec::Set(gain);
    ToTwo<Add>(first, second, count, [&](int32_t k, auto load) { return Vec::Mul(load(src + k), vg); });
}

template <bool Add, class T>
void ProductToTwoBody(T* first, T* second, const T* a, const T* b, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    ToTwo<Add>(first, second, count,
               [&](int32_t k, auto load) { return Vec::Mul(load(a + k), load(b + k)); });
}

template <bool Add, class T> void ScaledProductBody(T* dst, const T* a, const T* b, int32_t count, T gain) {
    using Vec = typename VecOf<T>::Type;
    const auto vg = Vec::Set(gain);
    if constexpr (Add) {
        Map(
            dst, count, [vg](auto x, auto y, auto d) { return Vec::MulAdd(Vec::Mul(x, vg), y, d); }, a, b,
            (const T*)dst);
    } else {
        Map(
            dst, count, [vg](auto x, auto y) { return Vec::Mul(Vec::Mul(x, vg), y); }, a, b);
    }
}

// The control values of lanes k .. k + 7 (four for doubles) where a block
// is shorter than a vector: gathered, masked lanes not read.
__m256 GatherControl(const float* control, int32_t k, uint32_t s, __m256i mask) {
    const __m256i index =
        _mm256_srl_epi32(_mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
                         _mm_cvtsi32_si128((int)s));
    return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), control, index, _mm256_castsi256_ps(mask), 4);
}

__m256d GatherControl(const double* control, int32_t k, uint32_t s, __m256i mask) {
    const __m128i index = _mm_srl_epi32(_mm_add_epi32(_mm_set1_epi32(k), _mm_setr_epi32(0, 1, 2, 3)),
                                        _mm_cvtsi32_si128((int)s));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), control, index, _mm256_castsi256_pd(mask), 8);
}

template <bool Add, class T>
void ControlProductBody(T* dst, const T* src, const T* control, int32_t count, uint32_t shift) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    const uint32_t s = shift & 31;
    if (s == 0) {
        if constexpr (Add) {
            Map(
                dst, count, [](auto c, auto x, auto d) { return Vec::MulAdd(c, x, d); }, control, src,
                (const T*)dst);
        } else {
            Map(
                dst, count, [](auto c, auto x) { return Vec::Mul(c, x); }, control, src);
        }
        return;
    }
    // Vectors start at multiples of L: with blocks of L or more elements each
    // vector lies in one block.
    const bool wholeBlocks = (int64_t(1) << s) >= L;
    EachVector<T>(count, [&](int32_t k, auto load, auto store) {
        const auto c = wholeBlocks
                           ? Vec::Set(control[(uint32_t)k >> s])
                           : GatherControl(control, k, s, Vec::TailMask(count - k < L ? count - k : L));
        if constexpr (Add) {
            store(dst + k, Vec::MulAdd(c, load(src + k), load(dst + k)));
        } else {
            store(dst + k, Vec::Mul(c, load(src + k)));
        }
    });
}

} // namespace

void ScaleToTwoF(float* first, float* second, const float* src, int32_t count, float gain) {
    ScaleToTwoBody<false>(first, second, src, count, gain);
}
void ScaleToTwoD(double* first, double* second, const double* src, int32_t count, double gain) {
    ScaleToTwoBody<false>(first, second, src, count, gain);
}
void AccumulateScaledToTwoF(float* first, float* second, const float* src, int32_t count, float gain) {
    ScaleToTwoBody<true>(first, second, src, count, gain);
}
void AccumulateScaledToTwoD(double* first, double* second, const double* src, int32_t count, double gain) {
    ScaleToTwoBody<true>(first, second, src, count, gain);
}
void MultiplyToTwoF(float* first, float* second, const float* a, const float* b, int32_t count) {
    ProductToTwoBody<false>(first, second, a, b, count);
}
void MultiplyToTwoD(double* first, double* second, const double* a, const double* b, int32_t count) {
    ProductToTwoBody<false>(first, second, a, b, count);
}
void AccumulateProductToTwoF(float* first, float* second, const float* a, const float* b, int32_t count) {
    ProductToTwoBody<true>(first, second, a, b, count);
}
void AccumulateProductToTwoD(double* first, double* second, const double* a, const double* b, int32_t count) {
    ProductToTwoBody<true>(first, second, a, b, count);
}
void MultiplyScaledF(float* dst, const float* a, const float* b, int32_t count, float gain) {
    ScaledProductBody<false>(dst, a, b, count, gain);
}
void MultiplyScaledD(double* dst, const double* a, const double* b, int32_t count, double gain) {
    ScaledProductBody<false>(dst, a, b, count, gain);
}
void AddMultiplyScaledF(float* dst, const float* a, const float* b, int32_t count, float gain) {
    ScaledProductBody<true>(dst, a, b, count, gain);
}
void AddMultiplyScaledD(double* dst, const double* a, const double* b, int32_t count, double gain) {
    ScaledProductBody<true>(dst, a, b, count, gain);
}
void MultiplyByControlF(float* dst, const float* src, const float* control, int32_t count, uint32_t shift) {
    ControlProductBody<false>(dst, src, control, count, shift);
}
void MultiplyByControlD(double* dst, const double* src, const double* control, int32_t count,
                        uint32_t shift) {
    ControlProductBody<false>(dst, src, control, count, shift);
}
void AddMultiplyByControlF(float* dst, const float* src, const float* control, int32_t count,
                           uint32_t shift) {
    ControlProductBody<true>(dst, src, control, count, shift);
}
void AddMultiplyByControlD(double* dst, const double* src, const double* control, int32_t count,
                           uint32_t shift) {
    ControlProductBody<true>(dst, src, control, count, shift);
}

} // namespace kernels::avx2
