#include "base/ZFFT.h"

#include <cmath>
#include <complex>

// A real transform of n points runs as a complex transform of m = n / 2
// points over the even and odd samples, then splits the two halves apart.
struct ZFFT::Plan {
    int32_t n = 0;
    int32_t m = 0;
    std::vector<int32_t> bitReverse;         // m entries
    std::vector<std::complex<double>> roots; // e^(-2 pi i j / m), j < m / 2
    std::vector<std::complex<double>> split; // e^(-2 pi i k / n), k <= m
};

ZFFT::ZFFT(bool normalizeInverse) : normalizeInverse(normalizeInverse) {}

ZFFT::~ZFFT() {
    Release();
}

void ZFFT::Release() {
    workSize = 0;
    plan.reset();
    std::vector<double>().swap(work);
    // A released plan is gone, so the next SetSize must build one whatever
    // its size.
    size = 0;
    order = 0;
}

void ZFFT::SetSize(int32_t n) {
    if (n == size) return;
    Release();
    if (n <= 0) return;
    int32_t o = 0;
    while (o < 30 && (int64_t{1} << (o + 1)) <= n)
        ++o;
    auto p = std::make_unique<Plan>();
    p->n = 1 << o;
    p->m = p->n / 2;
    const int32_t m = p->m;
    if (m >= 1) {
        p->bitReverse.resize(m);
        int bits = o - 1;
        for (int32_t i = 0; i < m; ++i) {
            int32_t r = 0;
            for (int b = 0; b < bits; ++b)
                if (i & (1 << b)) r |= 1 << (bits - 1 - b);
            p->bitReverse[i] = r;
        }
        p->roots.resize(m / 2);
        for (int32_t j = 0; j < m / 2; ++j)
            p->roots[j] = std::polar(1.0, -2 * M_PI * j / m);
        p->split.resize(m + 1);
        for (int32_t k = 0; k <= m; ++k)
            p->split[k] = std::polar(1.0, -2 * M_PI * k / p->n);
    }
    plan = std::move(p);
    order = o;
    workSize = 2 * m;
    size = n;
}

void ZFFT::EnsureWork() {
    if ((int32_t)work.size() < workSize) work.assign(workSize, 0.0);
}

namespace {

// In-place radix-2 transform of m complex values; inverse uses conjugated
// roots. Unscaled.
void ComplexTransform(std::complex<double>* z, int32_t m, const std::vector<int32_t>& bitReverse,
                      const std::vector<std::complex<double>>& roots, bool inverse) {
    for (int32_t i = 0; i < m; ++i) {
        const int32_t r = bitReverse[i];
        if (r > i) std::swap(z[i], z[r]);
    }
    for (int32_t len = 2; len <= m; len <<= 1) {
        const int32_t half = len / 2;
        const int32_t stride = m / len;
        for (int32_t start = 0; start < m; start += len) {
            for (int32_t j = 0; j < half; ++j) {
                std::complex<double> w = roots[j * stride];
                if (inverse) w = std::conj(w);
                const std::complex<double> a = z[start + j];
                const std::complex<double> b = z[start + j + half] * w;
                z[start + j] = a + b;
                z[start + j + half] = a - b;
            }
        }
    }
}

} // namespace

void ZFFT::Forward(const float* src, float* dst) {
    if (!plan) return;
    EnsureWork();
    Forward(src, dst, work.data());
}

void ZFFT::Inverse(const float* src, float* dst) {
    if (!plan) return;
    EnsureWork();
    Inverse(src, dst, work.data());
}

void ZFFT::Forward(const float* src, float* dst, double* work) const {
    if (!plan) return;
    const int32_t n = plan->n, m = plan->m;
    if (n == 1) {
        dst[0] = src[0];
        return;
    }
    auto* z = reinterpret_cast<std::complex<double>*>(work);
    for (int32_t k = 0; k < m; ++k)
        z[k] = {src[2 * k], src[2 * k + 1]};
    ComplexTransform(z, m, plan->bitReverse, plan->roots, false);
    // X[k] = E[k] + W^k O[k], E and O being the spectra of the even and the
    // odd samples, read from Z[k] and Z[m - k].
    const std::complex<double> z0 = z[0];
    dst[0] = (float)(z0.real() + z0.imag());
    dst[1] = (float)(z0.real() - z0.imag());
    for (int32_t k = 1; k < m; ++k) {
        const std::complex<double> a = z[k], b = std::conj(z[m - k]);
        const std::complex<double> e = (a + b) * 0.5;
        const std::complex<double> o = (a - b) * std::complex<double>(0, -0.5);
        const std::complex<double> x = e + plan->split[k] * o;
        dst[2 * k] = (float)x.real();
        dst[2 * k + 1] = (float)x.imag();
    }
}

void ZFFT::Inverse(const float* src, float* dst, double* work) const {
    if (!plan) return;
    const int32_t n = plan->n, m = plan->m;
    const double scale = normalizeInverse ? 1.0 / n : 1.0;
    if (n == 1) {
        dst[0] = (float)(src[0] * scale);
        return;
    }
    auto* z = reinterpret_cast<std::complex<double>*>(work);
    auto bin = [&](int32_t k) -> std::complex<double> {
        if (k == 0) return {src[0], 0};
        if (k == m) return {src[1], 0};
        return {src[2 * k], src[2 * k + 1]};
    };
    // Z[k] = E[k] + i O[k] with E = X[k] + conj X[m - k] and
    // O = (X[k] - conj X[m - k]) W^-k, each twice its forward value, which
    // makes the half-length inverse come out at the full length's scale.
    for (int32_t k = 0; k < m; ++k) {
        const std::complex<double> a = bin(k), b = std::conj(bin(m - k));
        const std::complex<double> e = a + b;
        const std::complex<double> o = (a - b) * std::conj(plan->split[k]);
        z[k] = e + std::complex<double>(0, 1) * o;
    }
    ComplexTransform(z, m, plan->bitReverse, plan->roots, true);
    for (int32_t k = 0; k < m; ++k) {
        dst[2 * k] = (float)(z[k].real() * scale);
        dst[2 * k + 1] = (float)(z[k].imag() * scale);
    }
}
