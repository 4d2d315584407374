// The opaque blocks of the rounded stamps, four pixels a step with SSE2.

#include <emmintrin.h>

#include <cstdint>

#include "graphics/software/ZStampRowKernels.h"

void kernels::generic::FillRowsKeepingAlpha(uint32_t* out, int64_t stride, int32_t n, int32_t rows,
                                            uint32_t rgb) {
    // Rows that fill the bitmap's width are one row.
    if (n == stride && (int64_t)n * rows <= INT32_MAX) n *= rows, rows = 1;
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u), colour = _mm_set1_epi32((int)rgb);
    auto set = [&](__m128i d) { return _mm_or_si128(_mm_and_si128(d, alpha), colour); };
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    for (int32_t r = 0; r < rows; ++r, out += stride) {
        if (n < 4) {
            for (int32_t i = 0; i < n; ++i)
                out[i] = (out[i] & 0xFF000000u) | rgb;
            continue;
        }
        // The last four pixels are read before the steps change any of them
        // and stored last: what they share with the last step is set alike.
        const __m128i last = set(load(out + n - 4));
        int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128i a = set(load(out + i)), b = set(load(out + i + 4));
            store(out + i, a);
            store(out + i + 4, b);
        }
        if (i + 4 <= n) store(out + i, set(load(out + i)));
        store(out + n - 4, last);
    }
}

TZ_KERNEL_GENERIC_AVX2(FillRowsKeepingAlpha);
