#include "dsp/ZKernelAvx2.h"
#include "dsp/ZLayouts.h"
#include "platform/perf/VectorOps.h"

// Pairs are split and joined by shuffles of whole vectors (bit patterns move
// unchanged); elements left over go one at a time.
namespace kernels::avx2 {
namespace {

template <int W> void MoveElement(void* dst, int64_t to, const void* src, int64_t from) {
    __builtin_memcpy((char*)dst + to * W, (const char*)src + from * W, W);
}

// Eight pairs of 32-bit elements (or four of 64-bit) per step.
template <int W> void Deinterleave(void* first, void* second, const void* src, int32_t count) {
    const int32_t pairs = count / 2;
    auto* in = (const char*)src;
    int32_t i = 0;
    if constexpr (W == 4) {
        for (; i + 8 <= pairs; i += 8) {
            const __m256 a = _mm256_loadu_ps((const float*)(in + 8 * (int64_t)i));
            const __m256 b = _mm256_loadu_ps((const float*)(in + 8 * (int64_t)i + 32));
            const __m256d even = _mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88));
            const __m256d odd = _mm256_castps_pd(_mm256_shuffle_ps(a, b, 0xDD));
            _mm256_storeu_pd((double*)((char*)first + 4 * (int64_t)i), _mm256_permute4x64_pd(even, 0xD8));
            _mm256_storeu_pd((double*)((char*)second + 4 * (int64_t)i), _mm256_permute4x64_pd(odd, 0xD8));
        }
    } else {
        for (; i + 4 <= pairs; i += 4) {
            const __m256d a = _mm256_loadu_pd((const double*)(in + 16 * (int64_t)i));
            const __m256d b = _mm256_loadu_pd((const double*)(in + 16 * (int64_t)i + 32));
            _mm256_storeu_pd((double*)((char*)first + 8 * (int64_t)i),
                             _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8));
            _mm256_storeu_pd((double*)((char*)second + 8 * (int64_t)i),
                             _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8));
        }
    }
    for (; i < pairs; ++i) {
        MoveElement<W>(first, i, src, 2 * (int64_t)i);
        MoveElement<W>(second, i, src, 2 * (int64_t)i + 1);
    }
}

template <int W> void Interleave(void* dst, const void* first, const void* second, int32_t count) {
    const int32_t pairs = count / 2;
    auto* out = (char*)dst;
    int32_t i = 0;
    if constexpr (W == 4) {
        for (; i + 8 <= pairs; i += 8) {
            const __m256 f = _mm256_loadu_ps((const float*)((const char*)first + 4 * (int64_t)i));
            const __m256 s = _mm256_loadu_ps((const float*)((const char*)second + 4 * (int64_t)i));
            const __m256 lo = _mm256_unpacklo_ps(f, s), hi = _mm256_unpackhi_ps(f, s);
            _mm256_storeu_ps((float*)(out + 8 * (int64_t)i), _mm256_permute2f128_ps(lo, hi, 0x20));
            _mm256_storeu_ps((float*)(out + 8 * (int64_t)i + 32), _mm256_permute2f128_ps(lo, hi, 0x31));
        }
    } else {
        for (; i + 4 <= pairs; i += 4) {
            const __m256d f = _mm256_loadu_pd((const double*)((const char*)first + 8 * (int64_t)i));
            const __m256d s = _mm256_loadu_pd((const double*)((const char*)second + 8 * (int64_t)i));
            const __m256d lo = _mm256_unpacklo_pd(f, s), hi = _mm256_unpackhi_pd(f, s);
            _mm256_storeu_pd((double*)(out + 16 * (int64_t)i), _mm256_permute2f128_pd(lo, hi, 0x20));
            _mm256_storeu_pd((double*)(out + 16 * (int64_t)i + 32), _mm256_permute2f128_pd(lo, hi, 0x31));
        }
    }
    for (; i < pairs; ++i) {
        MoveElement<W>(dst, 2 * (int64_t)i, first, i);
        MoveElement<W>(dst, 2 * (int64_t)i + 1, second, i);
    }
}

// From the last block down, reading each block before writing its pairs:
// in place, a block's pairs land at or above the block itself, never on an
// input not yet read.
template <int W> void DuplicateToPairs(void* dst, const void* src, int32_t count) {
    constexpr int32_t L = 32 / W;
    if (count <= 0) return;
    int32_t k = count;
    while (k % L != 0) {
        --k;
        char element[W];
        __builtin_memcpy(element, (const char*)src + (int64_t)k * W, W);
        __builtin_memcpy((char*)dst + 2 * (int64_t)k * W, element, W);
        __builtin_memcpy((char*)dst + (2 * (int64_t)k + 1) * W, element, W);
    }
    for (k -= L; k >= 0; k -= L) {
        const char* in = (const char*)src + (int64_t)k * W;
        char* out = (char*)dst + 2 * (int64_t)k * W;
        if constexpr (W == 4) {
            const __m256 v = _mm256_loadu_ps((const float*)in);
            const __m256 lo = _mm256_unpacklo_ps(v, v), hi = _mm256_unpackhi_ps(v, v);
            _mm256_storeu_ps((float*)out, _mm256_permute2f128_ps(lo, hi, 0x20));
            _mm256_storeu_ps((float*)(out + 32), _mm256_permute2f128_ps(lo, hi, 0x31));
        } else {
            const __m256d v = _mm256_loadu_pd((const double*)in);
            const __m256d lo = _mm256_unpacklo_pd(v, v), hi = _mm256_unpackhi_pd(v, v);
            _mm256_storeu_pd((double*)out, _mm256_permute2f128_pd(lo, hi, 0x20));
            _mm256_storeu_pd((double*)(out + 32), _mm256_permute2f128_pd(lo, hi, 0x31));
        }
    }
}

// Every second element from 0 on: the first half of a deinterleave. The
// input ends at element 2 * (count - 1), so a block's last odd element is
// read only while a later output remains.
template <class T> int32_t DecimateByTwo(T* dst, const T* src, int32_t count, bool add) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t i = 0;
    for (; i + L < count; i += L) {
        const auto a = Vec::Load(src + 2 * (int64_t)i);
        const auto b = Vec::Load(src + 2 * (int64_t)i + L);
        typename Vec::V even;
        if constexpr (sizeof(T) == 4) {
            even = _mm256_castpd_ps(
                _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xD8));
        } else {
            even = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8);
        }
        Vec::Store(dst + i, add ? Vec::Add(Vec::Load(dst + i), even) : even);
    }
    return i;
}

#include "dsp/ZStrideLoops.inc"

} // namespace

void DeinterleavePairs32(void* first, void* second, const void* src, int32_t count) {
    Deinterleave<4>(first, second, src, count);
}
void DeinterleavePairs64(void* first, void* second, const void* src, int32_t count) {
    Deinterleave<8>(first, second, src, count);
}
void InterleavePairs32(void* dst, const void* first, const void* second, int32_t count) {
    Interleave<4>(dst, first, second, count);
}
void InterleavePairs64(void* dst, const void* first, const void* second, int32_t count) {
    Interleave<8>(dst, first, second, count);
}
void DuplicateToPairs32(void* dst, const void* src, int32_t count) {
    DuplicateToPairs<4>(dst, src, count);
}
void DuplicateToPairs64(void* dst, const void* src, int32_t count) {
    DuplicateToPairs<8>(dst, src, count);
}
void TakeFirstOfPairs32(void* dst, const void* src, int32_t count) {
    for (int32_t i = DecimateByTwo((float*)dst, (const float*)src, count, false); i < count; ++i)
        MoveElement<4>(dst, i, src, 2 * (int64_t)i);
}
void TakeFirstOfPairs64(void* dst, const void* src, int32_t count) {
    for (int32_t i = DecimateByTwo((double*)dst, (const double*)src, count, false); i < count; ++i)
        MoveElement<8>(dst, i, src, 2 * (int64_t)i);
}

TZ_STRIDE_DEFINE(F, float)
TZ_STRIDE_DEFINE(D, double)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::avx2
