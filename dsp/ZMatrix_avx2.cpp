#include "dsp/ZKernelAvx2.h"
#include "dsp/ZMatrix.h"

namespace kernels::avx2 {
namespace {

// Vectors of raw words (loads and stores change no bits), then one element
// at a time. With a equal to b every store writes what is already there.
template <class T> void SwapWords(T* a, T* b, int32_t count) {
    int32_t i = 0;
    for (; i + 32 / (int32_t)sizeof(T) <= count; i += 32 / (int32_t)sizeof(T)) {
        const __m256i x = _mm256_loadu_si256((const __m256i*)(a + i));
        const __m256i y = _mm256_loadu_si256((const __m256i*)(b + i));
        _mm256_storeu_si256((__m256i*)(a + i), y);
        _mm256_storeu_si256((__m256i*)(b + i), x);
    }
    for (; i < count; ++i) {
        T x, y;
        __builtin_memcpy(&x, a + i, sizeof(T));
        __builtin_memcpy(&y, b + i, sizeof(T));
        __builtin_memcpy(a + i, &y, sizeof(T));
        __builtin_memcpy(b + i, &x, sizeof(T));
    }
}

// Each output accumulates a[i·n + k]·b[k·n + j] with one rounding per term in
// increasing k; a vector holds the outputs j .. j + L - 1 of one row.
template <class T> void MatrixProduct(T* out, const T* a, const T* b, int32_t n) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    const int64_t size = n;
    for (int64_t i = 0; i < size; ++i) {
        int64_t j = 0;
        for (; j + L <= size; j += L) {
            auto acc = Vec::Zero();
            for (int64_t k = 0; k < size; ++k)
                acc = Vec::MulAdd(Vec::Set(a[i * size + k]), Vec::Load(b + k * size + j), acc);
            Vec::Store(out + i * size + j, acc);
        }
        for (; j < size; ++j) {
            auto acc = Vec::Zero();
            for (int64_t k = 0; k < size; ++k)
                acc = Vec::MulAdd(Vec::Set(a[i * size + k]), Vec::Set(b[k * size + j]), acc);
            T lanes[L];
            Vec::Store(lanes, acc);
            out[i * size + j] = lanes[0];
        }
    }
}

} // namespace

void SwapF(float* a, float* b, int32_t count) {
    SwapWords(a, b, count);
}
void SwapD(double* a, double* b, int32_t count) {
    SwapWords(a, b, count);
}
void MatrixMultiplyF(float* out, const float* a, const float* b, int32_t n) {
    MatrixProduct(out, a, b, n);
}
void MatrixMultiplyD(double* out, const double* a, const double* b, int32_t n) {
    MatrixProduct(out, a, b, n);
}

} // namespace kernels::avx2
