// The AVX2 body of the stamps' opaque blocks: ZStampRows.cpp's steps on
// eight pixels at once.

#include <immintrin.h>

#include "graphics/software/ZStampRowKernels.h"

namespace kernels::avx2 {

void FillRowsKeepingAlpha(uint32_t* out, int64_t stride, int32_t n, int32_t rows, uint32_t rgb) {
    if (n == stride && (int64_t)n * rows <= 0x7FFFFFFF) n *= rows, rows = 1;
    if (n < 8) {
        // A rounded outline's sides: a pixel or a few a row, many rows.
        for (int32_t r = 0; r < rows; ++r, out += stride)
            for (int32_t i = 0; i < n; ++i)
                out[i] = (out[i] & 0xFF000000u) | rgb;
        return;
    }
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u), colour = _mm256_set1_epi32((int)rgb);
    auto set = [&](__m256i d) { return _mm256_or_si256(_mm256_and_si256(d, alpha), colour); };
    auto load = [](const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    auto store = [](uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); };
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        // The last eight pixels are read before the steps change any of them
        // and stored last, as in the generic body.
        const __m256i last = set(load(out + n - 8));
        int32_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m256i a = set(load(out + i)), b = set(load(out + i + 8));
            store(out + i, a);
            store(out + i + 8, b);
        }
        if (i + 8 <= n) store(out + i, set(load(out + i)));
        store(out + n - 8, last);
    }
}

} // namespace kernels::avx2
