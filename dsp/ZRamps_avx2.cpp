#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"

namespace kernels::avx2 {

namespace {

double Bits(uint64_t bits) {
    double v;
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
}

uint64_t BitsOf(double v) {
    uint64_t bits;
    __builtin_memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Repeated addition is a serial chain, but it adds the same amount every
// time while the sums stay in one binade. Let a be normal, 2^e <= |a| <
// 2^(e+1), u = 2^(e-52) its spacing. Every sum a_k + step that lies in the
// closed binade [2^e, 2^(e+1)] rounds to the grid of multiples of u, so it
// adds step rounded to that grid (d), unless step sits exactly halfway
// between two grid points (then ties-to-even alternates). Hence a_k = a + k*d,
// exactly, for as long as the sums stay in the binade.
//
// Returns how many elements from `a` follow a_k = a + k*d (at most limit),
// with d in *increment; 0 where this does not hold or cannot be shown cheaply
// (zero, denormal, huge or non-finite values, a tie, or the edge of the binade).
int32_t ConstantIncrementRun(double a, double step, int32_t limit, double* increment) {
    const uint64_t bits = BitsOf(a);
    const uint64_t biased = (bits >> 52) & 0x7ff;
    // Keep u and the rounding error of the first sum normal, and 2^(e+1) finite.
    if (biased < 64 || biased > 2045) return 0;
    if (((BitsOf(step) >> 52) & 0x7ff) == 0x7ff) return 0;
    const double low = Bits(biased << 52);      // 2^e
    const double high = low + low;              // 2^(e+1)
    const double u = Bits((biased - 52) << 52); // the spacing of the binade
    const bool negative = (bits >> 63) != 0;

    const double t = a + step;
    const double d = t - a;
    // The exact rounding error of a + step (two-sum); a tie leaves it at u/2.
    const double error = (a - (t - d)) + (step - d);
    const double twice = error + error;
    if (twice == u || twice == -u) return 0;

    // Work on magnitudes: the chain of -a is the mirror of that of a.
    const double magnitude = negative ? -a : a;
    const double growth = negative ? -d : d;
    const double push = negative ? -step : step;
    double room; // how far the grid points may move while every sum stays inside
    if (growth > 0) {
        // Each sum is at most a_k + d + u/2: keep a_(k+1) below 2^(e+1).
        room = (high - magnitude) / growth;
    } else if (growth < 0) {
        // Each sum is at least a_k + d - u/2: keep a_(k+1) at 2^e + u or above.
        room = ((magnitude - low) - u) / -growth;
    } else {
        // The step rounds away: every sum stays within u/2 of a.
        const bool inside = push >= 0 || magnitude - low >= u;
        room = inside ? (double)limit + 2 : 0;
    }
    if (!(room >= 2)) return 0;
    const int32_t run = room >= (double)limit + 2 ? limit : (int32_t)room - 1;
    *increment = d;
    return run;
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

// Runs of constant increment are written as a + k*d, eight at a time, all
// exact, so they equal the chain bit for bit. Between runs (the edge of a
// binade, or values no run can be shown for) plain additions take over, for
// longer stretches while runs keep failing so that awkward ramps cost little.
template <class T> double Ramp(T* values, int32_t count, double start, double step) {
    double a = start; // the exact value of element i
    int32_t i = 0;
    // The argument holds for rounding to nearest only.
    const bool nearest = (_mm_getcsr() & 0x6000) == 0;
    int32_t plain = 1;
    while (nearest && count - i >= 16) {
        double d = 0;
        const int32_t run = ConstantIncrementRun(a, step, count - i, &d);
        if (run == 0) {
            for (int32_t n = plain < count - i ? plain : count - i; n > 0; --n) {
                values[i++] = (T)a;
                a = a + step;
            }
            plain = plain < 64 ? 2 * plain : 64;
            continue;
        }
        plain = 1;
        const int32_t blocks = run / 8;
        const __m256d va = _mm256_set1_pd(a), vd = _mm256_set1_pd(d);
        const __m256d stride = _mm256_set1_pd(8.0 * d);
        __m256d lo = _mm256_add_pd(va, _mm256_mul_pd(_mm256_setr_pd(0, 1, 2, 3), vd));
        __m256d hi = _mm256_add_pd(va, _mm256_mul_pd(_mm256_setr_pd(4, 5, 6, 7), vd));
        for (int32_t b = 0; b < blocks; ++b) {
            Store8(values + i + 8 * b, lo, hi);
            lo = _mm256_add_pd(lo, stride);
            hi = _mm256_add_pd(hi, stride);
        }
        for (int32_t k = 8 * blocks; k < run; ++k)
            values[i + k] = (T)(a + (double)k * d);
        i += run;
        a = a + (double)run * d;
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
