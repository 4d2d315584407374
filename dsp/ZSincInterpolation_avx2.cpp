#include "dsp/ZKernelAvx2.h"
#include "dsp/ZSincInterpolation.h"

namespace kernels::avx2 {

namespace {

constexpr int32_t kGroups = 9;

__m256d Lerp4(const double* row, __m256d u) {
    const __m256d r0 = _mm256_loadu_pd(row);
    const __m256d r1 = _mm256_loadu_pd(row + kSincRowStride);
    return _mm256_add_pd(r0, _mm256_mul_pd(_mm256_sub_pd(r1, r0), u));
}

// The weights of group g (k = 2g of the four chains) in the lanes
// (before1, before0, after0, after1): (b[2g + 2], b[2g + 1], a[2g], a[2g + 1]).
void Weights(const double* before, double fx, const double* after, double fy, __m256d* weights) {
    const __m256d ux = _mm256_set1_pd(fx), uy = _mm256_set1_pd(fy);
    for (int32_t m = 0; m < 5; ++m) {
        // b[4m + 1 .. 4m + 4] with each pair swapped, a[4m .. 4m + 3].
        const __m256d b = _mm256_permute_pd(Lerp4(before + 1 + 4 * m, ux), 0b0101);
        const __m256d a = Lerp4(after + 4 * m, uy);
        weights[2 * m] = _mm256_permute2f128_pd(b, a, 0x20);
        if (2 * m + 1 < kGroups) weights[2 * m + 1] = _mm256_permute2f128_pd(b, a, 0x31);
    }
}

// (w[16 - 2g], w[17 - 2g], w[19 + 2g], w[20 + 2g]) in double, lane for lane
// with the weights of group g.
__m256d Samples(const float* w, int32_t g) {
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(w + 16 - 2 * g)));
    return _mm256_cvtps_pd(_mm_loadh_pi(low, (const __m64*)(w + 19 + 2 * g)));
}

// The four chains start as (0, w[18] b[0], 0, 0).
__m256d FirstSums(const float* w, double b0) {
    return _mm256_zextpd128_pd256(_mm_unpacklo_pd(_mm_setzero_pd(), _mm_set_sd(w[18] * b0)));
}

// (before1 + before0, after0 + after1), then their sum.
float Finish(__m256d sums) {
    const __m128d pairs = _mm_hadd_pd(_mm256_castpd256_pd128(sums), _mm256_extractf128_pd(sums, 1));
    return (float)(_mm_cvtsd_f64(pairs) + _mm_cvtsd_f64(_mm_unpackhi_pd(pairs, pairs)));
}

float Dot(const float* w, double b0, const __m256d* weights) {
    __m256d sums = FirstSums(w, b0);
#pragma GCC unroll 9
    for (int32_t g = 0; g < kGroups; ++g)
        sums = _mm256_add_pd(sums, _mm256_mul_pd(Samples(w, g), weights[g]));
    return Finish(sums);
}

// Two channels side by side: the two chains of additions interleave, so
// neither waits on the latency of the other.
void Dot2(const float* w0, const float* w1, double b0, const __m256d* weights, float* out0, float* out1) {
    __m256d sums0 = FirstSums(w0, b0), sums1 = FirstSums(w1, b0);
#pragma GCC unroll 9
    for (int32_t g = 0; g < kGroups; ++g) {
        sums0 = _mm256_add_pd(sums0, _mm256_mul_pd(Samples(w0, g), weights[g]));
        sums1 = _mm256_add_pd(sums1, _mm256_mul_pd(Samples(w1, g), weights[g]));
    }
    *out0 = Finish(sums0);
    *out1 = Finish(sums1);
}

} // namespace

int32_t SincInterpolateRunF(const ZSincRun* run, double* position, double end, int32_t index, int32_t limit) {
    double pos = *position;
    __m256d weights[kGroups];
    for (; pos < end && index < limit; pos += run->ratio, ++index) {
        const int32_t whole = (int32_t)pos;
        const double x = (pos - whole) * 128;
        const int32_t ix = (int32_t)x;
        const double fx = x - ix;
        const double y = 128 - x;
        const int32_t iy = (int32_t)y;
        const double fy = y - iy;
        const double* before = run->rows + (int64_t)ix * kSincRowStride;
        const double* after = run->rows + (int64_t)iy * kSincRowStride;
        const double b0 = before[0] + (before[kSincRowStride] - before[0]) * fx;
        Weights(before, fx, after, fy, weights);
        const int32_t offset = whole - run->first;
        int32_t c = 0;
        for (; c + 2 <= run->channels; c += 2)
            Dot2(run->windows[c] + offset, run->windows[c + 1] + offset, b0, weights, run->outputs[c] + index,
                 run->outputs[c + 1] + index);
        if (c < run->channels) run->outputs[c][index] = Dot(run->windows[c] + offset, b0, weights);
    }
    *position = pos;
    return index;
}

} // namespace kernels::avx2
