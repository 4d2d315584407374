#include "dsp/filters/ZShapingLanesAvx2.h"

namespace kernels::avx2 {
namespace {
namespace shaping {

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

TZ_SHAPING_DEFINE_BODY()

} // namespace kernels::avx2
