#pragma once
// The AVX2 body's wavetable lookup and counter loops (dsp/oscillators):
// include only from *_avx2.cpp units. Blocks of 8, then one of 4, with the
// interpolation fused (the lookup wraps the neighbour indices, the counter
// loops read through the guards as single samples do), then single samples as
// in the generic body.

#include <cstdint>

#include "dsp/ZBoundedRamps.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/oscillators/ZOscillatorState.h"
#include "dsp/oscillators/ZWavetableScalar.h"

namespace kernels::avx2 {
namespace {

// Eight table samples by index, loaded one by one: on the processors at hand
// eight scalar loads beat the gather instruction.
__m256 Gather(const float* table, __m256i index) {
    alignas(32) int32_t k[8];
    _mm256_store_si256((__m256i*)k, index);
    return _mm256_setr_ps(table[k[0]], table[k[1]], table[k[2]], table[k[3]], table[k[4]], table[k[5]],
                          table[k[6]], table[k[7]]);
}

#include "dsp/oscillators/ZWavetableInterpolation.inc"

// Whether every lane of k lies in [low, high].
bool AllWithin(__m256i k, int32_t low, int32_t high) {
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(k, _mm256_set1_epi32(high)),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(low), k));
    return _mm256_testz_si256(outside, outside);
}

// The block readers are inlined into their loops: called, they spill and
// realign the stack for every block.

// The eight lane indexes of a vector, to be read back from memory: left to
// itself the compiler takes them out of the register one by one (two
// operations each), and the load ports have room to spare.
struct LaneIndexes {
    [[gnu::always_inline]] explicit LaneIndexes(__m256i k) {
        _mm256_store_si256((__m256i*)at, k);
        asm("" : "+m"(at));
    }
    alignas(32) int32_t at[8];
};

// The cubic read from rows of four samples starting at t + at[j], lanes j and
// j + 4 in one vector.
[[gnu::always_inline]] inline __m256 CubicRows(const float* t, const int32_t* at, __m256 f) {
    const auto row = [&](int j) {
        return _mm256_set_m128(_mm_loadu_ps(t + at[j + 4]), _mm_loadu_ps(t + at[j]));
    };
    const __m256 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    return Cubic<VecF>(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)),
                       _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
                       _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                       _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2)), f);
}

// The linear read from pairs of samples at table + at[j] (8-byte loads: they
// reach no further than the pair itself).
[[gnu::always_inline]] inline __m256 LinearPairs(const float* table, const int32_t* at, __m256 f) {
    const auto two = [&](int j) {
        return _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(table + at[j]))),
                            (const __m64*)(table + at[j + 1]));
    };
    const __m256 a = _mm256_set_m128(two(4), two(0)), b = _mm256_set_m128(two(6), two(2));
    return Lerp<VecF>(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                      _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), f);
}

// The floor that raises the inexact flag.
__m256 FloorOfPositions(__m256 x) {
    return _mm256_floor_ps(x);
}

#include "dsp/oscillators/ZWavetableLanes.inc"

// Lanes at counters c, read through the guards as single samples are: from
// indexes 0 .. 8191 every neighbour lies within the storage (-1 .. 8193), so
// no lane needs a test.
template <bool kCubic> [[gnu::always_inline]] inline __m256 ReadCounters8(const float* table, __m256i c) {
    const LaneIndexes lanes(_mm256_srli_epi32(c, 19));
    if constexpr (kCubic) {
        return CubicRows(table - 1, lanes.at, CounterFractions<VecF>(c));
    } else {
        return LinearPairs(table, lanes.at, CounterFractions<VecF>(c));
    }
}

void Store8(float* out, __m256 v) {
    _mm256_storeu_ps(out, v);
}
void Store8(double* out, __m256 v) {
    _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
    _mm256_storeu_pd(out + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
}
// The low four lanes.
void Store4(float* out, __m256 v) {
    _mm_storeu_ps(out, _mm256_castps256_ps128(v));
}
void Store4(double* out, __m256 v) {
    _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
}

// Counters c, c + d, ..., c + 7d.
__m256i CounterLanes(uint32_t c, uint32_t d) {
    return _mm256_add_epi32(
        _mm256_set1_epi32((int32_t)c),
        _mm256_mullo_epi32(_mm256_set1_epi32((int32_t)d), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// Eight phases of counters: exactly the scalar c * (1/4294967295) in double,
// rounded to float (the unsigned lanes widen exactly through a flipped sign).
__m128 PhasesOfCounters4(__m128i c) {
    const __m256d wide = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(c, _mm_set1_epi32(INT32_MIN))),
                                       _mm256_set1_pd(2147483648.0));
    return _mm256_cvtpd_ps(_mm256_mul_pd(wide, _mm256_set1_pd(kCounterUnit)));
}

void RampCounters(float* out, uint32_t c, uint32_t d, int32_t count) {
    int32_t i = 0;
    if (count >= 8) {
        __m256i lanes = CounterLanes(c, d);
        const __m256i step = _mm256_set1_epi32((int32_t)(d * 8u));
        for (; count - i >= 8; i += 8) {
            _mm_storeu_ps(out + i, PhasesOfCounters4(_mm256_castsi256_si128(lanes)));
            _mm_storeu_ps(out + i + 4, PhasesOfCounters4(_mm256_extracti128_si256(lanes, 1)));
            lanes = _mm256_add_epi32(lanes, step);
        }
        c += (uint32_t)i * d;
    }
    for (; i < count; ++i) {
        out[i] = PhaseOfCounter(c);
        c += d;
    }
}

// The linear read of a block whose lanes step by less than one table entry
// (d < 2^19) from lane 0's counter c: the lanes then read within the nine
// samples from lane 0's index on, so two loads of eight and two permutes take
// the place of eight pair loads. A block that wraps, or whose window would
// pass the last guard, reads its pairs.
[[gnu::always_inline]] inline __m256 ReadNarrow8(const float* table, uint32_t c, uint32_t d, __m256i lanes) {
    const uint32_t first = c >> 19, last = (c + 7 * d) >> 19;
    const __m256i k = _mm256_srli_epi32(lanes, 19);
    const __m256 f = CounterFractions<VecF>(lanes);
    if (first <= last && first <= (uint32_t)kWavetableLength - 7) {
        const __m256i offset = _mm256_sub_epi32(k, _mm256_broadcastd_epi32(_mm256_castsi256_si128(k)));
        const float* window = table + first;
        return Lerp<VecF>(_mm256_permutevar8x32_ps(_mm256_loadu_ps(window), offset),
                          _mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 1), offset), f);
    }
    const LaneIndexes at(k);
    return LinearPairs(table, at.at, f);
}

// The lane indexes of a block along the counter, taken from four counters
// kept in scalar registers (lanes 4 to 7 four steps on): a shift each, where
// leaving the vector register costs a store and a reload per lane, and the
// reloads crowd the load ports the table reads need.
class CounterIndexes {
public:
    CounterIndexes(uint32_t c, uint32_t d) : c0_(c), c1_(c + d), c2_(c + 2 * d), c3_(c + 3 * d), d4_(4 * d) {}

    [[gnu::always_inline]] void Fill(int32_t* at) const {
        at[0] = (int32_t)(c0_ >> 19);
        at[1] = (int32_t)(c1_ >> 19);
        at[2] = (int32_t)(c2_ >> 19);
        at[3] = (int32_t)(c3_ >> 19);
        at[4] = (int32_t)((c0_ + d4_) >> 19);
        at[5] = (int32_t)((c1_ + d4_) >> 19);
        at[6] = (int32_t)((c2_ + d4_) >> 19);
        at[7] = (int32_t)((c3_ + d4_) >> 19);
    }
    [[gnu::always_inline]] void Next() {
        const uint32_t d8 = 2 * d4_;
        c0_ += d8;
        c1_ += d8;
        c2_ += d8;
        c3_ += d8;
    }

private:
    uint32_t c0_, c1_, c2_, c3_, d4_;
};

template <bool kCubic>
uint32_t Oscillate(const float* table, float* out, uint32_t c, uint32_t d, int32_t count) {
    int32_t i = 0;
    if (count >= 4) {
        __m256i lanes = CounterLanes(c, d);
        const __m256i step = _mm256_set1_epi32((int32_t)(d * 8u));
        if (!kCubic && d < (1u << 19)) {
            for (uint32_t at = c; count - i >= 8; i += 8, at += d * 8u) {
                Store8(out + i, ReadNarrow8(table, at, d, lanes));
                lanes = _mm256_add_epi32(lanes, step);
            }
        } else {
            for (CounterIndexes counters(c, d); count - i >= 8; i += 8, counters.Next()) {
                int32_t at[8];
                counters.Fill(at);
                const __m256 f = CounterFractions<VecF>(lanes);
                Store8(out + i, kCubic ? CubicRows(table - 1, at, f) : LinearPairs(table, at, f));
                lanes = _mm256_add_epi32(lanes, step);
            }
        }
        if (count - i >= 4) {
            Store4(out + i, ReadCounters8<kCubic>(table, lanes));
            i += 4;
        }
        c += (uint32_t)i * d;
    }
    for (; i < count; ++i) {
        out[i] = ReadSingle<kCubic>(table, SplitCounter(c));
        c += d;
    }
    return c;
}

double RampToLimit(float* out, int32_t count, double start, double step, double limit) {
    return kernels::avx2::RampClampHighF(out, count, start, step, limit);
}

#include "dsp/oscillators/ZWavetableLookup.inc"

// The lookup's block loop: each block is read whole before it is written.
template <bool kCubic, class Out>
inline void ZWavetableLookup::Read(Out* out, const float* positions, int32_t count) const {
    int32_t i = 0;
    for (; count - i >= 8; i += 8)
        Store8(out + i, ReadPositions<VecF, kCubic>(table_, _mm256_loadu_ps(positions + i)));
    if (count - i >= 4) {
        const __m256 p = _mm256_set_m128(_mm_setzero_ps(), _mm_loadu_ps(positions + i));
        Store4(out + i, ReadPositions<VecF, kCubic>(table_, p));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = ReadSingle<kCubic>(table_, SplitSingle(positions[i]));
}

} // namespace
} // namespace kernels::avx2
