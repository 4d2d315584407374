#pragma once
// Running values of a chain of additions (a, a + step, (a + step) + step, ...
// each sum rounded in T) for AVX2 kernel bodies, bit for bit the serial
// chain, written a block at a time. Include only from *_avx2.cpp units: every
// helper has internal linkage (see dsp/ZKernel.h).

#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

template <class T> struct ChainBits;
template <> struct ChainBits<float> {
    using Word = uint32_t;
    static constexpr int kMantissa = 23;
    static constexpr Word kExponentMask = 0xff;
    // Keep the spacing of the binade and the rounding error of the first sum
    // normal, and twice the binade's lower bound finite.
    static constexpr Word kLowest = 32, kHighest = 253;
    static constexpr float kSpacing = 0x1p-23f; // of the binade, relative to its lower bound
};
template <> struct ChainBits<double> {
    using Word = uint64_t;
    static constexpr int kMantissa = 52;
    static constexpr Word kExponentMask = 0x7ff;
    static constexpr Word kLowest = 64, kHighest = 2045;
    static constexpr double kSpacing = 0x1p-52;
};

// While the sums stay in one binade [2^e, 2^(e+1)] of spacing u, every sum
// a_k + step rounds to the grid of multiples of u, so each adds the same d
// (step rounded to the grid), unless step lies exactly halfway between grid
// points (ties-to-even then alternates). Hence a_k = a + k * d exactly.
// Returns how many elements from a (at most limit) follow that rule, with d
// in *increment; 0 where it does not hold or cannot be shown cheaply (zero,
// denormal, huge or non-finite values, a tie, the edge of a binade).
template <class T> int32_t ChainRun(T a, T step, int32_t limit, T* increment) {
    using B = ChainBits<T>;
    typename B::Word bits, stepBits;
    __builtin_memcpy(&bits, &a, sizeof bits);
    __builtin_memcpy(&stepBits, &step, sizeof stepBits);
    const auto biased = (bits >> B::kMantissa) & B::kExponentMask;
    if (biased < B::kLowest || biased > B::kHighest) return 0;
    if (((stepBits >> B::kMantissa) & B::kExponentMask) == B::kExponentMask) return 0;
    const typename B::Word lowBits = biased << B::kMantissa;
    T low; // 2^e
    __builtin_memcpy(&low, &lowBits, sizeof low);
    const T high = low + low;
    const T u = low * B::kSpacing;
    const bool negative = a < 0;

    const T t = a + step;
    const T d = t - a;
    // The exact rounding error of a + step (two-sum); a tie leaves it at u/2.
    const T error = (a - (t - d)) + (step - d);
    const T twice = error + error;
    if (twice == u || twice == -u) return 0;

    // On magnitudes: the chain of -a mirrors that of a.
    const T magnitude = negative ? -a : a;
    const T growth = negative ? -d : d;
    const T push = negative ? -step : step;
    double room; // how many grid steps every sum stays inside the binade for
    if (growth > 0) {
        room = ((double)high - (double)magnitude) / (double)growth;
    } else if (growth < 0) {
        room = (((double)magnitude - (double)low) - (double)u) / -(double)growth;
    } else {
        // The step rounds away: every sum stays within u/2 of a.
        const bool inside = push >= 0 || magnitude - low >= u;
        room = inside ? (double)limit + 2 : 0;
    }
    if (!(room >= 2)) return 0;
    *increment = d;
    if (room >= (double)limit + 2) return limit;
    return (int32_t)__builtin_floor(room) - 1;
}

// out[k] = the chain's value k for k < n (a at k = 0); returns value n, the
// one after the block. Within a run every value a + k * d is exact, so the
// lanes compute it directly; elsewhere the sums are made one by one.
template <class T> T FillChain(T* out, int32_t n, T a, T step) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    // The argument holds for rounding to nearest only.
    const bool nearest = (_mm_getcsr() & 0x6000) == 0;
    int32_t i = 0;
    while (nearest && n - i >= 2 * L) {
        T d = 0;
        const int32_t run = ChainRun(a, step, n - i, &d);
        if (run < L) {
            for (int32_t k = 0; k < L; ++k, ++i) {
                out[i] = a;
                a = a + step;
            }
            continue;
        }
        T lanes[L];
        for (int32_t k = 0; k < L; ++k)
            lanes[k] = (T)k;
        // Four vectors advanced by 4L * d each: the additions of one step
        // are independent of each other, and each is exact.
        const auto vd = Vec::Set(d), stride = Vec::Set((T)(4 * L) * d);
        auto v0 = Vec::Add(Vec::Set(a), Vec::Mul(Vec::Load(lanes), vd));
        auto v1 = Vec::Add(v0, Vec::Set((T)L * d));
        auto v2 = Vec::Add(v0, Vec::Set((T)(2 * L) * d));
        auto v3 = Vec::Add(v0, Vec::Set((T)(3 * L) * d));
        int32_t k = 0;
        for (; k + 4 * L <= run; k += 4 * L) {
            Vec::Store(out + i + k, v0);
            Vec::Store(out + i + k + L, v1);
            Vec::Store(out + i + k + 2 * L, v2);
            Vec::Store(out + i + k + 3 * L, v3);
            v0 = Vec::Add(v0, stride);
            v1 = Vec::Add(v1, stride);
            v2 = Vec::Add(v2, stride);
            v3 = Vec::Add(v3, stride);
        }
        for (; k + L <= run; k += L) {
            Vec::Store(out + i + k, v0);
            v0 = v1;
            v1 = v2;
            v2 = v3;
        }
        // Exact: a + k * d lies on the grid.
        a = a + (T)k * d;
        i += k;
    }
    for (; i < n; ++i) {
        out[i] = a;
        a = a + step;
    }
    return a;
}

[[maybe_unused]] __m256 NarrowEight(const double* p) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_loadu_pd(p))),
                                _mm256_cvtpd_ps(_mm256_loadu_pd(p + 4)), 1);
}

// The running values of lanes k .. k + L - 1 in the element type (rounded
// to nearest, as the generic bodies' conversion).
template <class T, class G> auto GainVector(const G* gains) {
    if constexpr (sizeof(T) == sizeof(G)) {
        return VecOf<T>::Type::Load(gains);
    } else {
        return NarrowEight(gains);
    }
}

// dst[k] = op(gain k, in[k]...) for k < m. The gain buffer has room for m
// rounded up to whole vectors; lanes past m are neither read from the arrays
// nor stored.
template <class T, class G, class Op, class... In>
void ApplyGains(T* dst, int32_t m, const G* gains, Op op, const In*... in) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t k = 0;
    for (; k + L <= m; k += L)
        Vec::Store(dst + k, op(GainVector<T>(gains + k), Vec::Load(in + k)...));
    if (k < m) {
        const auto mask = Vec::TailMask(m - k);
        Vec::StoreTail(dst + k, mask, op(GainVector<T>(gains + k), Vec::LoadTail(in + k, mask)...));
    }
}

} // namespace
} // namespace kernels::avx2
