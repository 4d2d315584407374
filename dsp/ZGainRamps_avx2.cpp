#include "dsp/ZChainAvx2.h"
#include "dsp/ZGainRamps.h"

namespace kernels::avx2 {
namespace {

// Elements per block: the running values of a block are written to a buffer
// on the stack first, then applied a vector at a time.
constexpr int32_t kGainBlock = 256;

template <class T> void AddRampBody(T* values, int32_t count, T start, T step) {
    using Vec = typename VecOf<T>::Type;
    alignas(32) T gains[kGainBlock + 8];
    T a = start;
    for (int32_t i = 0; i < count; i += kGainBlock) {
        const int32_t m = count - i < kGainBlock ? count - i : kGainBlock;
        a = FillChain(gains, m, a, step);
        ApplyGains(
            values + i, m, gains, [](auto g, auto v) { return Vec::Add(v, g); }, values + i);
    }
}

// dst = src * g block by block; `fill` writes a block's gains from g and
// returns how many of them hold (at most m; 0 ends the blocks early) and the
// gain after them.
template <class T, class Fill>
double GainRampBody(T* dst, const T* src, int32_t count, double gain, Fill fill) {
    using Vec = typename VecOf<T>::Type;
    alignas(32) double gains[kGainBlock + 8];
    double g = gain;
    for (int32_t i = 0; i < count;) {
        const int32_t m = count - i < kGainBlock ? count - i : kGainBlock;
        const int32_t used = fill(gains, m, &g);
        if (used == 0) break;
        ApplyGains(
            dst + i, used, gains, [](auto vg, auto s) { return Vec::Mul(s, vg); }, src + i);
        i += used;
    }
    return g;
}

double ClampUnit(double sum) {
    const double upper = sum < 1.0 ? sum : 1.0; // a NaN takes 1
    return upper > 0.0 ? upper : 0.0;
}

// The gains of GainRampUnit: the plain chain for as long as every update
// stays inside (0, 1]; at the first that does not, the clamped value starts
// the chain again. A gain the clamp holds in place holds for good (*held is
// set).
int32_t FillUnitGains(double* gains, int32_t m, double* g, double step, bool* held) {
    const double last = FillChain(gains, m, *g, step);
    // The first k from 1 on whose gain lies outside (0, 1], four at a time.
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    int32_t k = 1;
    for (; k + 4 <= m; k += 4) {
        const __m256d v = _mm256_loadu_pd(gains + k);
        const __m256d inside =
            _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GT_OQ), _mm256_cmp_pd(v, one, _CMP_LE_OQ));
        const int outside = ~_mm256_movemask_pd(inside) & 0xf;
        if (outside != 0) {
            k += __builtin_ctz((unsigned)outside);
            break;
        }
    }
    for (; k < m; ++k) {
        if (!(gains[k] > 0.0 && gains[k] <= 1.0)) break;
    }
    if (k < m) {
        *g = ClampUnit(gains[k]);
        if (ClampUnit(*g + step) == *g) {
            for (int32_t j = k; j < m; ++j)
                gains[j] = *g;
            *held = true;
            return m;
        }
        return k;
    }
    *g = ClampUnit(last);
    return m;
}

// Once the clamp holds the gain, the rest of the array is one constant product.
template <class T> double GainRampUnitBody(T* dst, const T* src, int32_t count, double gain, double step) {
    using Vec = typename VecOf<T>::Type;
    bool held = false;
    int32_t done = 0;
    const double g = GainRampBody(dst, src, count, gain, [&](double* gains, int32_t m, double* at) {
        if (held) return 0;
        const int32_t used = FillUnitGains(gains, m, at, step, &held);
        done += used;
        return used;
    });
    if (done < count) {
        const auto vg = Vec::Set((T)g);
        Map(
            dst + done, count - done, [vg](auto s) { return Vec::Mul(s, vg); }, src + done);
    }
    return g;
}

// Products of rounded factors have no runs to exploit: the chain is made one
// multiplication at a time, and only the products with src are vectors.
int32_t FillProducts(double* gains, int32_t m, double* g, double factor) {
    double v = *g;
    for (int32_t k = 0; k < m; ++k) {
        gains[k] = v;
        v = v * factor;
    }
    *g = v;
    return m;
}

template <class T> void AddScaledRampBody(T* values, const T* src, int32_t count, double gain, double step) {
    using Vec = typename VecOf<T>::Type;
    alignas(32) double gains[kGainBlock + 8];
    double g = gain;
    for (int32_t i = 0; i < count; i += kGainBlock) {
        const int32_t m = count - i < kGainBlock ? count - i : kGainBlock;
        g = FillChain(gains, m, g, step);
        ApplyGains(
            values + i, m, gains, [](auto vg, auto s, auto v) { return Vec::MulAdd(s, vg, v); }, src + i,
            (const T*)values + i);
    }
}

// src * s + o in double, fused, for four elements.
__m256d MulAddFour(__m256d x, const double* s, const double* o) {
    return _mm256_fmadd_pd(x, _mm256_loadu_pd(s), _mm256_loadu_pd(o));
}

void MulAddRampBlock(float* dst, const float* src, int32_t m, const double* s, const double* o) {
    int32_t k = 0;
    for (; k + 8 <= m; k += 8) {
        const __m256 x = _mm256_loadu_ps(src + k);
        const __m256d lo = MulAddFour(_mm256_cvtps_pd(_mm256_castps256_ps128(x)), s + k, o + k);
        const __m256d hi = MulAddFour(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)), s + k + 4, o + k + 4);
        _mm_storeu_ps(dst + k, _mm256_cvtpd_ps(lo));
        _mm_storeu_ps(dst + k + 4, _mm256_cvtpd_ps(hi));
    }
    for (; k < m; ++k)
        dst[k] = (float)__builtin_fma((double)src[k], s[k], o[k]);
}

void MulAddRampBlock(double* dst, const double* src, int32_t m, const double* s, const double* o) {
    ApplyGains(
        dst, m, s, [](auto vs, auto x, auto vo) { return VecD::MulAdd(x, vs, vo); }, src, o);
}

template <class T>
void MulAddRampBody(T* dst, const T* src, int32_t count, double scale, double scaleStep, double offset,
                    double offsetStep) {
    alignas(32) double scales[kGainBlock + 8], offsets[kGainBlock + 8];
    for (int32_t i = 0; i < count; i += kGainBlock) {
        const int32_t m = count - i < kGainBlock ? count - i : kGainBlock;
        scale = FillChain(scales, m, scale, scaleStep);
        offset = FillChain(offsets, m, offset, offsetStep);
        MulAddRampBlock(dst + i, src + i, m, scales, offsets);
    }
}

} // namespace

void AddRampF(float* values, int32_t count, float start, float step) {
    AddRampBody(values, count, start, step);
}
void AddRampD(double* values, int32_t count, double start, double step) {
    AddRampBody(values, count, start, step);
}

double GainRampF(float* dst, const float* src, int32_t count, double gain, double step) {
    return GainRampBody(dst, src, count, gain, [step](double* gains, int32_t m, double* g) {
        *g = FillChain(gains, m, *g, step);
        return m;
    });
}
double GainRampD(double* dst, const double* src, int32_t count, double gain, double step) {
    return GainRampBody(dst, src, count, gain, [step](double* gains, int32_t m, double* g) {
        *g = FillChain(gains, m, *g, step);
        return m;
    });
}

double GainRampUnitF(float* dst, const float* src, int32_t count, double gain, double step) {
    return GainRampUnitBody(dst, src, count, gain, step);
}
double GainRampUnitD(double* dst, const double* src, int32_t count, double gain, double step) {
    return GainRampUnitBody(dst, src, count, gain, step);
}

double GainRampExpF(float* dst, const float* src, int32_t count, double gain, double factor) {
    return GainRampBody(dst, src, count, gain, [factor](double* gains, int32_t m, double* g) {
        return FillProducts(gains, m, g, factor);
    });
}
double GainRampExpD(double* dst, const double* src, int32_t count, double gain, double factor) {
    return GainRampBody(dst, src, count, gain, [factor](double* gains, int32_t m, double* g) {
        return FillProducts(gains, m, g, factor);
    });
}

void AddScaledRampF(float* values, const float* src, int32_t count, double gain, double step) {
    AddScaledRampBody(values, src, count, gain, step);
}
void AddScaledRampD(double* values, const double* src, int32_t count, double gain, double step) {
    AddScaledRampBody(values, src, count, gain, step);
}
void MulAddRampF(float* dst, const float* src, int32_t count, double scale, double scaleStep, double offset,
                 double offsetStep) {
    MulAddRampBody(dst, src, count, scale, scaleStep, offset, offsetStep);
}
void MulAddRampD(double* dst, const double* src, int32_t count, double scale, double scaleStep, double offset,
                 double offsetStep) {
    MulAddRampBody(dst, src, count, scale, scaleStep, offset, offsetStep);
}

} // namespace kernels::avx2
