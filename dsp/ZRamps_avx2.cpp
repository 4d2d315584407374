#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"

namespace kernels::avx2 {

namespace {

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
// The count comes back as a double as well, so that the caller's next value
// does not wait on conversions. The bounds of the binade come from masking
// the exponent in place: the whole test sits on the chain from one run to the
// next, and moves between register files would lengthen it.
// Inlined: a call would pass the results through memory, on the chain.
[[gnu::always_inline]] inline int32_t ConstantIncrementRun(double a, double step, int32_t limit,
                                                           double* increment, double* runAsDouble) {
    const uint64_t bits = BitsOf(a);
    const uint64_t biased = (bits >> 52) & 0x7ff;
    // Keep u and the rounding error of the first sum normal, and 2^(e+1) finite.
    if (biased < 64 || biased > 2045) return 0;
    if (((BitsOf(step) >> 52) & 0x7ff) == 0x7ff) return 0;
    const __m128d exponent = _mm_castsi128_pd(_mm_cvtsi64_si128((int64_t)0x7ff0000000000000));
    const double low = _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(a), exponent)); // 2^e
    const double high = low + low;                                         // 2^(e+1)
    const double u = low * 0x1p-52;                                        // the spacing of the binade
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
    *increment = d;
    if (room >= (double)limit + 2) {
        *runAsDouble = (double)limit;
        return limit;
    }
    const double run = __builtin_floor(room) - 1;
    *runAsDouble = run;
    return (int32_t)run;
}

// One element at any address, even off its natural boundary.
template <class T> void Put(T* p, double a) {
    const T value = (T)a;
    __builtin_memcpy(p, &value, sizeof value);
}

__m256 Narrow8(__m256d lo, __m256d hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
}

// Two 16-byte stores: about a tenth faster on cache-resident ramps than
// joining the halves into one 32-byte store.
void Store8(float* p, __m256d lo, __m256d hi) {
    _mm_storeu_ps(p, _mm256_cvtpd_ps(lo));
    _mm_storeu_ps(p + 4, _mm256_cvtpd_ps(hi));
}

void Store8(double* p, __m256d lo, __m256d hi) {
    _mm256_storeu_pd(p, lo);
    _mm256_storeu_pd(p + 4, hi);
}

// p on a 32-byte boundary; the lines go to memory without being read.
void Stream8(float* p, __m256d lo, __m256d hi) {
    _mm256_stream_ps(p, Narrow8(lo, hi));
}

void Stream8(double* p, __m256d lo, __m256d hi) {
    _mm256_stream_pd(p, lo);
    _mm256_stream_pd(p + 4, hi);
}

// The first n (below 8) of the eight elements.
void StoreFirst(float* p, int32_t n, __m256d lo, __m256d hi) {
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_ps(p, mask, Narrow8(lo, hi));
}

void StoreFirst(double* p, int32_t n, __m256d lo, __m256d hi) {
    const __m256i index = _mm256_setr_epi64x(0, 1, 2, 3);
    _mm256_maskstore_pd(p, _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), index), lo);
    _mm256_maskstore_pd(p + 4, _mm256_cmpgt_epi64(_mm256_set1_epi64x(n - 4), index), hi);
}

// The first n (below 16) of the sixteen elements, nothing past them.
template <class T> void StoreFewer(T* p, int32_t n, __m256d v0, __m256d v1, __m256d v2, __m256d v3) {
    if (n >= 8) {
        Store8(p, v0, v1);
        v0 = v2;
        v1 = v3;
        n -= 8;
        p += 8;
    }
    if (n > 0) StoreFirst(p, n, v0, v1);
}

// Runs of constant increment are written as a + k*d, sixteen at a time, all
// exact, so they equal the chain bit for bit. Between runs (the edge of a
// binade, near zero, or values no run can be shown for) plain additions take
// over, for longer stretches while runs keep failing so that awkward ramps
// cost little.
template <class T> double Ramp(T* values, int32_t count, double start, double step) {
    double a = start; // the exact value of element i
    int32_t i = 0;
    // The argument holds for rounding to nearest only.
    const bool nearest = (_mm_getcsr() & 0x6000) == 0;
    // Outputs too large for the caches bypass them (see Map).
    const bool streaming = (int64_t)count * (int64_t)sizeof(T) >= kKernelStreamingBytes;
    int32_t plain = 1;
    while (nearest && count - i >= 16) {
        // Within 16 steps of zero a binade holds too few elements to pay
        // for showing a run.
        if (__builtin_fabs(a) < 16 * __builtin_fabs(step)) {
            for (int32_t n = 16; n > 0; --n) {
                Put(values + i++, a);
                a = a + step;
            }
            continue;
        }
        double d = 0, runAsDouble = 0;
        const int32_t limit = count - i;
        const int32_t run = ConstantIncrementRun(a, step, limit, &d, &runAsDouble);
        if (run == 0) {
            for (int32_t n = plain < count - i ? plain : count - i; n > 0; --n) {
                Put(values + i++, a);
                a = a + step;
            }
            plain = plain < 64 ? 2 * plain : 64;
            continue;
        }
        plain = 1;
        // Four vectors of elements k .. k + 15, each advanced by 16 d: the
        // additions of one step are independent of each other, and every sum
        // a + k*d within the run is exact (k*d is, too).
        const __m256d va = _mm256_set1_pd(a), vd = _mm256_set1_pd(d);
        const __m256d stride = _mm256_set1_pd(16.0 * d);
        T* p = values + i;
        int32_t rest = run;
        double first = 0; // the k of lane 0 of v0
        // Kernels take any address: an array not on an element boundary
        // never reaches a 32-byte one, and is stored the ordinary way.
        const int32_t head = (int32_t)(((0 - reinterpret_cast<uintptr_t>(p)) & 31) / sizeof(T));
        const bool stream = streaming && run >= 64 && (reinterpret_cast<uintptr_t>(p + head) & 31) == 0;
        if (stream) {
            // Up to the next 32-byte boundary with ordinary stores, so that
            // no element is written both ways.
            if (head != 0) {
                const __m256d k = _mm256_setr_pd(0, 1, 2, 3);
                StoreFirst(p, head, _mm256_add_pd(va, _mm256_mul_pd(k, vd)),
                           _mm256_add_pd(va, _mm256_mul_pd(_mm256_add_pd(k, _mm256_set1_pd(4)), vd)));
                p += head;
                rest -= head;
                first = head;
            }
        }
        const __m256d base = _mm256_set1_pd(first);
        __m256d v0 = _mm256_add_pd(va, _mm256_mul_pd(_mm256_add_pd(base, _mm256_setr_pd(0, 1, 2, 3)), vd));
        __m256d v1 = _mm256_add_pd(va, _mm256_mul_pd(_mm256_add_pd(base, _mm256_setr_pd(4, 5, 6, 7)), vd));
        __m256d v2 = _mm256_add_pd(va, _mm256_mul_pd(_mm256_add_pd(base, _mm256_setr_pd(8, 9, 10, 11)), vd));
        __m256d v3 =
            _mm256_add_pd(va, _mm256_mul_pd(_mm256_add_pd(base, _mm256_setr_pd(12, 13, 14, 15)), vd));
        if (stream) {
            for (; rest >= 16; rest -= 16, p += 16) {
                Stream8(p, v0, v1);
                Stream8(p + 8, v2, v3);
                v0 = _mm256_add_pd(v0, stride);
                v1 = _mm256_add_pd(v1, stride);
                v2 = _mm256_add_pd(v2, stride);
                v3 = _mm256_add_pd(v3, stride);
            }
            // Nothing past the run below: those elements are written again
            // with ordinary stores, and must not meet streamed ones.
            StoreFewer(p, rest, v0, v1, v2, v3);
            rest = 0;
        }
        for (; rest >= 16; rest -= 16, p += 16) {
            Store8(p, v0, v1);
            Store8(p + 8, v2, v3);
            v0 = _mm256_add_pd(v0, stride);
            v1 = _mm256_add_pd(v1, stride);
            v2 = _mm256_add_pd(v2, stride);
            v3 = _mm256_add_pd(v3, stride);
        }
        // The rest of the run (below 16). Where the array goes on far
        // enough, two whole blocks cost less than choosing: the elements
        // past the run are written again below, before this call returns
        // (not when streaming, where a later run may stream over them).
        if (rest > 0) {
            if (!streaming && limit - (run - rest) >= 16) {
                Store8(p, v0, v1);
                Store8(p + 8, v2, v3);
            } else {
                StoreFewer(p, rest, v0, v1, v2, v3);
            }
        }
        i += run;
        // Exact either way (the product and the sum are representable); fused
        // it is one step shorter on the chain to the next run.
        a = __builtin_fma(runAsDouble, d, a);
        // A run stops short of the limit two elements before the next sum
        // may leave the binade: no run could be shown for those, so take
        // them by plain addition straight away.
        if (run < limit) {
            for (int32_t n = limit - run < 2 ? limit - run : 2; n > 0; --n) {
                Put(values + i++, a);
                a = a + step;
            }
        }
    }
    for (; i < count; ++i) {
        Put(values + i, a);
        a = a + step;
    }
    if (streaming) _mm_sfence();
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
