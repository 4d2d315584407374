// Of the approximations only the sine serves here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx512.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZShaping.h"

// The AVX2 bodies' arithmetic on blocks of 16, then one masked block of 8
// and one of 4; every sample a vector block covers gets the bits the AVX2
// body gives it except where a curve names a difference for the blocks of
// 16, and the last 0 to 3 samples take the same remainder.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
namespace shaping {

// Sixteen float lanes (dsp/filters/ZShapingWide.inc); `full` for the blocks
// of 16, not for the masked blocks of 8 and 4.
template <bool full> struct L16 {
    using V = __m512;
    using M = __mmask16;
    static constexpr bool kFullWidth = full;

    static V Set(float v) { return _mm512_set1_ps(v); }
    static V Add(V a, V b) { return _mm512_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
    static V Fma(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V Abs(V a) { return Vec16F::Abs(a); }
    static V Negate(V a) { return Vec16F::Negate(a); }
    // The masked form: the plain one trips a false uninitialised warning.
    static V Min(V a, V b) { return _mm512_mask_min_ps(a, (__mmask16)0xFFFF, a, b); }
    static M Less(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static M Greater(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    static V Select(M m, V yes, V no) { return _mm512_mask_blend_ps(m, no, yes); }
    static V Fold(V u) {
        const __m512i n = Truncate16(u);
        const V f = _mm512_sub_ps(u, Vec16F::Trunc(u));
        const M odd = _mm512_test_epi32_mask(n, _mm512_set1_epi32(1));
        return Select(odd, _mm512_sub_ps(_mm512_set1_ps(1.0f), f), f);
    }
    static V Sine(V s) { return SineApprox16F(s); }
};

#include "dsp/filters/ZShapingWide.inc"

// Blocks of 16, then one masked block of 8 and one of 4 (the other lanes
// hold zeros, which set off no special case), then the last 0 to 3 one at a
// time. Each block is read whole before it is written.
template <class Group, ZShapingForm form, bool square>
void Kernel(const ZShapingParameters& parameters, float* out, const float* in, int32_t count) {
    const Record r = Load(parameters);
    const Constants<L16<true>> full(r);
    const Constants<L16<false>> part(r);
    int32_t i = 0;
    for (; count - i >= 16; i += 16) {
        const __m512 y = Block<L16<true>, Group, form, square>(full, _mm512_loadu_ps(in + i));
        _mm512_storeu_ps(out + i, y);
    }
    for (const int32_t width : {8, 4}) {
        if (count - i >= width) {
            const __mmask16 m = Vec16F::TailMask(width);
            const __m512 y = Block<L16<false>, Group, form, square>(part, Vec16F::LoadTail(in + i, m));
            Vec16F::StoreTail(out + i, m, y);
            i += width;
        }
    }
    for (; i < count; ++i)
        out[i] = Tail<Group, form, square>(r, in[i]);
}

} // namespace shaping
} // namespace

#include "dsp/filters/ZShapingEntries.inc"

TZ_SHAPING_DEFINE_WIDE_BODY()

} // namespace kernels::TZ_AVX512_NAMESPACE
