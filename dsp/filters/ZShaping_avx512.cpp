#include "dsp/filters/ZShapingLanesAvx512.h"

// The AVX2 bodies' arithmetic on blocks of 16, then one masked block of 8
// and one of 4. A sample in a vector block gets the bits the AVX2 body gives
// it except where a curve names a difference: P - P e^2 in the T2 fold
// kernels and the 14-bit reciprocal estimate (T3, T4, T5, T6) in the blocks
// of 16, the exponential of the hyperbolic tangent (T4) in every block. The
// last 0 to 3 samples take the same remainder, and the antialiased entries
// are the same loop.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
namespace shaping {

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

TZ_SHAPING_DEFINE_BODY()

} // namespace kernels::TZ_AVX512_NAMESPACE
