/*
 * Exchanges arrays and multiplies square matrices one element at a time. One triple loop serves
 * every element type, and the add step passed to it decides how a product is rounded or wraps. The
 * integer kernels are registered with the generic body alone, the floating-point ones with an AVX2
 * body too.
 */
#include "dsp/ZMatrix.h"

#include <cstring>

namespace kernels::generic {
namespace {

// Raw words: memcpy moves the bits whatever they are.
template <class T> void SwapWords(T* a, T* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Both words are read before either is written, so a may equal b; a count of zero or less
        // does nothing.
        T x, y;
        std::memcpy(&x, a + i, sizeof(T));
        std::memcpy(&y, b + i, sizeof(T));
        std::memcpy(a + i, &y, sizeof(T));
        std::memcpy(b + i, &x, sizeof(T));
    }
}

template <class T, class Add> void MatrixProductWith(T* out, const T* a, const T* b, int32_t n, Add add) {
    const int64_t size = n;
    for (int64_t i = 0; i < size; ++i) {
        for (int64_t j = 0; j < size; ++j) {
            T acc = 0;
            for (int64_t k = 0; k < size; ++k)
                acc = add(acc, a[i * size + k], b[k * size + j]);
            // Stored before the next element is computed, so an out overlapping a or b would
            // corrupt later sums.
            out[i * size + j] = acc;
        }
    }
}

// Every product rounded, then its sum.
template <class T> void MatrixProduct(T* out, const T* a, const T* b, int32_t n) {
    MatrixProductWith(out, a, b, n, [](T acc, T x, T y) {
        const T product = x * y;
        return acc + product;
    });
}

} // namespace

#include "dsp/ZMatrixBodies.inc"

void SwapI32(int32_t* a, int32_t* b, int32_t count) {
    SwapWords(a, b, count);
}
void SwapI64(int64_t* a, int64_t* b, int32_t count) {
    SwapWords(a, b, count);
}
void MatrixMultiplyI32(int32_t* out, const int32_t* a, const int32_t* b, int32_t n) {
    MatrixProductWith(out, a, b, n, [](int32_t acc, int32_t x, int32_t y) {
        // Unsigned arithmetic wraps where signed overflow would be undefined: 65536 * 65536 adds 0
        // to acc.
        return (int32_t)((uint32_t)acc + (uint32_t)x * (uint32_t)y);
    });
}
void MatrixMultiplyI64(int64_t* out, const int64_t* a, const int64_t* b, int32_t n) {
    MatrixProductWith(out, a, b, n, [](int64_t acc, int64_t x, int64_t y) {
        return (int64_t)((uint64_t)acc + (uint64_t)x * (uint64_t)y);
    });
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(SwapF);
TZ_KERNEL_GENERIC_AVX2(SwapD);
TZ_KERNEL_GENERIC(SwapI32);
TZ_KERNEL_GENERIC(SwapI64);
TZ_KERNEL_GENERIC_AVX2(MatrixMultiplyF);
TZ_KERNEL_GENERIC_AVX2(MatrixMultiplyD);
TZ_KERNEL_GENERIC(MatrixMultiplyI32);
TZ_KERNEL_GENERIC(MatrixMultiplyI64);
