// Of the approximations only the sine serves here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx2.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZShaping.h"

namespace kernels::avx2 {
namespace {
namespace shaping {

// Eight float lanes (dsp/filters/ZShapingWide.inc).
struct L8 {
    using V = __m256;
    using M = __m256;
    static constexpr bool kFullWidth = false;

    static V Set(float v) { return _mm256_set1_ps(v); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Fma(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    static V Abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static V Negate(V a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static V Min(V a, V b) { return _mm256_min_ps(a, b); }
    static M Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M Greater(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static V Select(M m, V yes, V no) { return _mm256_blendv_ps(no, yes, m); }
    static V Fold(V u) {
        const __m256i n = _mm256_cvttps_epi32(u);
        const V f = _mm256_sub_ps(u, _mm256_round_ps(u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const M odd = _mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_and_si256(n, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
        return Select(odd, _mm256_sub_ps(_mm256_set1_ps(1.0f), f), f);
    }
    static V Sine(V s) { return SineApproxF(s); }
};

#include "dsp/filters/ZShapingWide.inc"

// Blocks of 8, then one block of 4 (both halves of the vector hold the same
// four samples, so a test over the vector sees only real ones), then the
// last 0 to 3 one at a time. Each block is read whole before it is written.
template <class Group, ZShapingForm form, bool square>
void Kernel(const ZShapingParameters& parameters, float* out, const float* in, int32_t count) {
    const Record r = Load(parameters);
    const Constants<L8> c(r);
    int32_t i = 0;
    for (; count - i >= 8; i += 8)
        _mm256_storeu_ps(out + i, Block<L8, Group, form, square>(c, _mm256_loadu_ps(in + i)));
    if (count - i >= 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        const __m256 y = Block<L8, Group, form, square>(c, _mm256_set_m128(x, x));
        _mm_storeu_ps(out + i, _mm256_castps256_ps128(y));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = Tail<Group, form, square>(r, in[i]);
}

} // namespace shaping
} // namespace

#include "dsp/filters/ZShapingEntries.inc"

TZ_SHAPING_DEFINE_WIDE_BODY()

} // namespace kernels::avx2
