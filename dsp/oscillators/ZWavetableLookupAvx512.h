#pragma once
// The AVX-512 body's wavetable lookup and counter loops (dsp/oscillators):
// include only from *_avx512.cpp units (also built on the emulation layer of
// dsp/ZKernelAvx512.h). Blocks of 16, then one of 8 and one of 4 (masked),
// with the neighbour indices wrapped and the interpolation fused, then
// single samples as in the generic body.

#include <cstdint>

#include "dsp/ZBoundedRamps.h"
#include "dsp/ZKernelAvx512.h"
#include "dsp/oscillators/ZOscillatorState.h"
#include "dsp/oscillators/ZWavetableScalar.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

constexpr int kFloor = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
constexpr __mmask16 kAllLanes = 0xFFFF;

__m512 Gather(const float* table, __m512i index) {
    alignas(64) int32_t k[16];
    alignas(64) float y[16];
    _mm512_store_si512((void*)k, index);
    for (int j = 0; j < 16; ++j)
        y[j] = table[k[j]];
    return _mm512_load_ps(y);
}

#include "dsp/oscillators/ZWavetableInterpolation.inc"

// Whether every lane of k lies in [low, high].
bool AllWithin(__m512i k, int32_t low, int32_t high) {
    return (_mm512_cmpgt_epi32_mask(k, _mm512_set1_epi32(high)) |
            _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(low), k)) == 0;
}

// As in the AVX2 body: the block readers are inlined into their loops, and
// the table samples come one lane at a time, each lane's neighbours in one
// load, sorted into lanes by unpacks and shuffles within 128-bit chunks (the
// gather instruction and a vector load of sixteen single loads are slower).

// The sixteen lane indexes of a vector, read back from memory.
struct LaneIndexes {
    [[gnu::always_inline]] explicit LaneIndexes(__m512i k) {
        _mm512_storeu_si512((void*)at, k);
        asm("" : "+m"(at));
    }
    int32_t at[16];
};

// Four 128-bit rows as the chunks of one vector (a masked broadcast fills
// the first: a cast or a plain broadcast leaves lanes undefined, which trips
// the uninitialised warning).
[[gnu::always_inline]] inline __m512 Chunks(__m128 r0, __m128 r1, __m128 r2, __m128 r3) {
    const __m512 first = _mm512_maskz_broadcast_f32x4(kAllLanes, r0);
    return _mm512_insertf32x4(_mm512_insertf32x4(_mm512_insertf32x4(first, r1, 1), r2, 2), r3, 3);
}

// The cubic read from rows of four samples starting at t + at[j]: lanes j,
// j + 4, j + 8 and j + 12 in one vector.
[[gnu::always_inline]] inline __m512 CubicRows(const float* t, const int32_t* at, __m512 f) {
    const auto rows = [&](int j) {
        return Chunks(_mm_loadu_ps(t + at[j]), _mm_loadu_ps(t + at[j + 4]), _mm_loadu_ps(t + at[j + 8]),
                      _mm_loadu_ps(t + at[j + 12]));
    };
    const __m512 r0 = rows(0), r1 = rows(1), r2 = rows(2), r3 = rows(3);
    const __m512 t0 = _mm512_maskz_unpacklo_ps(kAllLanes, r0, r1),
                 t1 = _mm512_maskz_unpacklo_ps(kAllLanes, r2, r3);
    const __m512 t2 = _mm512_maskz_unpackhi_ps(kAllLanes, r0, r1),
                 t3 = _mm512_maskz_unpackhi_ps(kAllLanes, r2, r3);
    return Cubic<Vec16F>(_mm512_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm512_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm512_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm512_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2)), f);
}

// The linear read from pairs of samples at table + at[j] (8-byte loads: they
// reach no further than the pair itself).
[[gnu::always_inline]] inline __m512 LinearPairs(const float* table, const int32_t* at, __m512 f) {
    const auto two = [&](int j) {
        return _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(table + at[j]))),
                            (const __m64*)(table + at[j + 1]));
    };
    const __m512 a = Chunks(two(0), two(4), two(8), two(12)), b = Chunks(two(2), two(6), two(10), two(14));
    return Lerp<Vec16F>(_mm512_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                        _mm512_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), f);
}

// Toward minus infinity without the inexact flag (the masked form, see
// Half below).
__m512 FloorOfPositions(__m512 x) {
    return _mm512_mask_roundscale_ps(x, kAllLanes, x, kFloor);
}

#include "dsp/oscillators/ZWavetableLanes.inc"

// The lane indexes of a block along the counter from four counters kept in
// scalar registers (lanes 4 to 15 four, eight and twelve steps on), as in the
// AVX2 body. Every counter gives an index in 0 .. 8191, whose neighbours lie
// within the storage (-1 .. 8193), so no lane needs a test.
class CounterIndexes {
public:
    CounterIndexes(uint32_t c, uint32_t d)
        : c0_(c), c1_(c + d), c2_(c + 2 * d), c3_(c + 3 * d), d4_(4 * d), d8_(8 * d), d12_(12 * d) {
        asm("" : "+r"(d4_), "+r"(d8_), "+r"(d12_));
    }

    [[gnu::always_inline]] void Fill(int32_t* at) const {
        Fill4(at, c0_, c1_, c2_, c3_);
        Fill4(at + 4, c0_ + d4_, c1_ + d4_, c2_ + d4_, c3_ + d4_);
        Fill4(at + 8, c0_ + d8_, c1_ + d8_, c2_ + d8_, c3_ + d8_);
        Fill4(at + 12, c0_ + d12_, c1_ + d12_, c2_ + d12_, c3_ + d12_);
    }
    [[gnu::always_inline]] void Advance(uint32_t by) {
        c0_ += by;
        c1_ += by;
        c2_ += by;
        c3_ += by;
        // Kept in scalar registers: as four lanes of a vector, each index
        // would have to leave it again.
        asm("" : "+r"(c0_), "+r"(c1_), "+r"(c2_), "+r"(c3_));
    }

private:
    [[gnu::always_inline]] static void Fill4(int32_t* at, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        at[0] = (int32_t)(a >> 19);
        at[1] = (int32_t)(b >> 19);
        at[2] = (int32_t)(c >> 19);
        at[3] = (int32_t)(d >> 19);
    }

    uint32_t c0_, c1_, c2_, c3_, d4_, d8_, d12_;
};

template <bool kCubic>
[[gnu::always_inline]] inline __m512 ReadCounters16(const float* table, const CounterIndexes& counters,
                                                    __m512i c) {
    int32_t at[16];
    counters.Fill(at);
    const __m512 f = CounterFractions<Vec16F>(c);
    return kCubic ? CubicRows(table - 1, at, f) : LinearPairs(table, at, f);
}

// The lower (0) or upper (1) eight lanes; the masked forms throughout this
// file, since the plain ones (the casts too) trip a false uninitialised
// warning.
__m256 Half(__m512 v, int upper) {
    return _mm256_castpd_ps(upper ? _mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 1)
                                  : _mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 0));
}
__m256i Half(__m512i v, int upper) {
    return upper ? _mm512_maskz_extracti64x4_epi64(0xF, v, 1) : _mm512_maskz_extracti64x4_epi64(0xF, v, 0);
}

// Conversions between float and double lanes (the emulation layer has none:
// lane by lane there, rounding as the processor does).
__m512d Widen(__m256 v) {
#if defined(TZ_KERNEL_AVX512_EMULATION)
    return ConvertLanes<__m512d, double, __m256, float>(0xFF, v, [](float x) { return (double)x; });
#else
    return _mm512_maskz_cvtps_pd(0xFF, v);
#endif
}
__m256 Narrow(__m512d v) {
#if defined(TZ_KERNEL_AVX512_EMULATION)
    return ConvertLanes<__m256, float, __m512d, double>(0xFF, v, [](double x) { return (float)x; });
#else
    return _mm512_maskz_cvtpd_ps(0xFF, v);
#endif
}

// The first n lanes (4, 8 or 16).
void StoreLanes(float* out, __m512 v, int32_t n) {
    if (n == 16) {
        _mm512_storeu_ps(out, v);
    } else {
        _mm512_mask_storeu_ps(out, (__mmask16)((1u << n) - 1u), v);
    }
}
void StoreLanes(double* out, __m512 v, int32_t n) {
    const __m512d low = Widen(Half(v, 0));
    if (n == 16) {
        const __m256 upper = Half(v, 1);
        _mm512_storeu_pd(out, low);
        _mm512_storeu_pd(out + 8, Widen(upper));
    } else {
        _mm512_mask_storeu_pd(out, (__mmask8)((1u << n) - 1u), low);
    }
}

// Counters c, c + d, ..., c + 15d: a lane product natively; added up in
// unsigned scalars on the emulation layer, whose lane product overflows
// signed integers.
__m512i CounterLanes(uint32_t c, uint32_t d) {
#if defined(TZ_KERNEL_AVX512_EMULATION)
    alignas(64) uint32_t lanes[16];
    for (int j = 0; j < 16; ++j, c += d)
        lanes[j] = c;
    return _mm512_load_si512((const void*)lanes);
#else
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_add_epi32(_mm512_set1_epi32((int32_t)c),
                            _mm512_mullo_epi32(_mm512_set1_epi32((int32_t)d), steps));
#endif
}

// Eight phases of counters, exactly as the scalar form.
__m256 PhasesOfCounters8(__m256i c) {
    const __m512d wide =
        _mm512_add_pd(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_xor_si256(c, _mm256_set1_epi32(INT32_MIN))),
                      _mm512_set1_pd(2147483648.0));
    return Narrow(_mm512_mul_pd(wide, _mm512_set1_pd(kCounterUnit)));
}

void RampCounters(float* out, uint32_t c, uint32_t d, int32_t count) {
    int32_t i = 0;
    if (count >= 16) {
        __m512i lanes = CounterLanes(c, d);
        const __m512i step = _mm512_set1_epi32((int32_t)(d * 16u));
        for (; count - i >= 16; i += 16) {
            _mm256_storeu_ps(out + i, PhasesOfCounters8(Half(lanes, 0)));
            _mm256_storeu_ps(out + i + 8, PhasesOfCounters8(Half(lanes, 1)));
            lanes = _mm512_add_epi32(lanes, step);
        }
        c += (uint32_t)i * d;
    }
    for (; i < count; ++i) {
        out[i] = PhaseOfCounter(c);
        c += d;
    }
}

template <bool kCubic>
uint32_t Oscillate(const float* table, float* out, uint32_t c, uint32_t d, int32_t count) {
    int32_t i = 0;
    if (count >= 4) {
        __m512i lanes = CounterLanes(c, d);
        const __m512i step = _mm512_set1_epi32((int32_t)(d * 16u));
        CounterIndexes counters(c, d);
        for (; count - i >= 16; i += 16) {
            StoreLanes(out + i, ReadCounters16<kCubic>(table, counters, lanes), 16);
            lanes = _mm512_add_epi32(lanes, step);
            counters.Advance(d * 16u);
        }
        for (const int32_t width : {8, 4}) {
            if (count - i >= width) {
                StoreLanes(out + i, ReadCounters16<kCubic>(table, counters, lanes), width);
                // The next block's counters: these lanes moved on by width.
                lanes = _mm512_add_epi32(lanes, _mm512_set1_epi32((int32_t)(d * (uint32_t)width)));
                counters.Advance(d * (uint32_t)width);
                i += width;
            }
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
    // The bounded ramps have no AVX-512 body; the emulated build runs on any
    // processor, so it takes the generic one (the same bits).
#if defined(TZ_KERNEL_AVX512_EMULATION)
    return kernels::generic::RampClampHighF(out, count, start, step, limit);
#else
    return kernels::avx2::RampClampHighF(out, count, start, step, limit);
#endif
}

#include "dsp/oscillators/ZWavetableLookup.inc"

// The lookup's block loop: each block is read whole before it is written; the
// lanes a masked block leaves out hold position 0.
template <bool kCubic, class Out>
inline void ZWavetableLookup::Read(Out* out, const float* positions, int32_t count) const {
    int32_t i = 0;
    for (; count - i >= 16; i += 16)
        StoreLanes(out + i, ReadPositions<Vec16F, kCubic>(table_, _mm512_loadu_ps(positions + i)), 16);
    for (const int32_t width : {8, 4}) {
        if (count - i >= width) {
            const __m512 p = _mm512_maskz_loadu_ps((__mmask16)((1u << width) - 1u), positions + i);
            StoreLanes(out + i, ReadPositions<Vec16F, kCubic>(table_, p), width);
            i += width;
        }
    }
    for (; i < count; ++i)
        out[i] = ReadSingle<kCubic>(table_, SplitSingle(positions[i]));
}

} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
