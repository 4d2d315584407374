#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"

namespace kernels::avx2 {

namespace {

// All lanes equal bit for bit (so that -0 differs from +0).
bool SameBits(__m256d a, __m256d b) {
    const __m256i eq = _mm256_cmpeq_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b));
    return _mm256_movemask_epi8(eq) == -1;
}

void Store8(float* p, __m256d lo, __m256d hi) {
    const __m256 both =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
    _mm256_storeu_ps(p, both);
}

void Store8(double* p, __m256d lo, __m256d hi) {
    _mm256_storeu_pd(p, lo);
    _mm256_storeu_pd(p + 4, hi);
}

// Repeated addition is a serial chain, but within one binade the increment
// that a + step actually adds is the same every time. So a run starts at the
// exact value a of element i, takes d = (a + step) - a and predicts element
// i + k as a + k * d, eight at a time. Each prediction is checked against a
// real addition from its predecessor's prediction (bit for bit), so an
// accepted block equals the chain by induction; a failed one (the chain left
// the binade, or rounded a tie) is done by plain additions and the next run
// starts after it.
template <class T> double Ramp(T* values, int32_t count, double start, double step) {
    const __m256d vstep = _mm256_set1_pd(step);
    const __m256d eight = _mm256_set1_pd(8.0);
    double a = start; // the exact value of element i
    int32_t i = 0;
    while (count - i > 8) {
        values[i] = (T)a;
        const double d = (a + step) - a;
        const __m256d va = _mm256_set1_pd(a);
        const __m256d vd = _mm256_set1_pd(d);
        __m256d k_lo = _mm256_setr_pd(1, 2, 3, 4), k_hi = _mm256_setr_pd(5, 6, 7, 8);
        __m256d j_lo = _mm256_setr_pd(0, 1, 2, 3), j_hi = _mm256_setr_pd(4, 5, 6, 7); // k - 1
        __m256d last = va;
        ++i;
        bool first = true;
        while (count - i >= 8) {
            const __m256d c_lo = _mm256_add_pd(va, _mm256_mul_pd(k_lo, vd));
            const __m256d c_hi = _mm256_add_pd(va, _mm256_mul_pd(k_hi, vd));
            __m256d p_lo = _mm256_add_pd(va, _mm256_mul_pd(j_lo, vd));
            const __m256d p_hi = _mm256_add_pd(va, _mm256_mul_pd(j_hi, vd));
            // The predecessor of the run's first prediction is the base itself.
            if (first) p_lo = _mm256_blend_pd(p_lo, va, 1);
            if (!SameBits(_mm256_add_pd(p_lo, vstep), c_lo) || !SameBits(_mm256_add_pd(p_hi, vstep), c_hi))
                break;
            Store8(values + i, c_lo, c_hi);
            last = c_hi;
            i += 8;
            k_lo = _mm256_add_pd(k_lo, eight);
            k_hi = _mm256_add_pd(k_hi, eight);
            j_lo = _mm256_add_pd(j_lo, eight);
            j_hi = _mm256_add_pd(j_hi, eight);
            first = false;
        }
        a = _mm256_cvtsd_f64(_mm256_permute4x64_pd(last, 0xFF)) + step;
        for (int32_t n = count - i < 8 ? count - i : 8; n > 0; --n) {
            values[i++] = (T)a;
            a = a + step;
        }
    }
    for (; i < count; ++i) {
        values[i] = (T)a;
        a = a + step;
    }
    return a;
}

} // namespace

double RampF(float* values, int32_t count, double start, double step) {
    return Ramp(values, count, start, step);
}
double RampD(double* values, int32_t count, double start, double step) {
    return Ramp(values, count, start, step);
}
double RampCountLastF(float* values, double start, double step, int32_t count) {
    return Ramp(values, count, start, step);
}

} // namespace kernels::avx2
