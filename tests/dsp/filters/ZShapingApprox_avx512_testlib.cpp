// The AVX-512 approximations of the shaping kernels on the emulation layer
// over whole arrays, for the tests: as in the blocks of 16 (counts multiples
// of 16) and as in the masked blocks of 8 (counts multiples of 8).
#define TZ_KERNEL_AVX512_EMULATION 1
#include "dsp/filters/ZShapingLanesAvx512.h"
#include "tests/dsp/filters/ShapingApproxProbe.h"

namespace shaping_probe::avx512_emulated {

namespace {

namespace lanes = kernels::avx512_emulated::shaping;
// The emulation layer's masked loads and stores.
using namespace kernels::avx512_emulated;

template <__m512 (*Function)(__m512)> void Wide(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, Function(_mm512_loadu_ps(in + i)));
}
template <__m512 (*Function)(__m512)> void Narrow(const float* in, float* out, int32_t count) {
    const __mmask16 eight = 0xFF;
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm512_mask_storeu_ps(out + i, eight, Function(_mm512_maskz_loadu_ps(eight, in + i)));
}

} // namespace

void TanhWideF(const float* in, float* out, int32_t count) {
    Wide<lanes::TanhApproxF<lanes::L16<true>>>(in, out, count);
}
void AtanWideF(const float* in, float* out, int32_t count) {
    Wide<lanes::AtanApproxF<lanes::L16<true>>>(in, out, count);
}
void TanhNarrowF(const float* in, float* out, int32_t count) {
    Narrow<lanes::TanhApproxF<lanes::L16<false>>>(in, out, count);
}
void AtanNarrowF(const float* in, float* out, int32_t count) {
    Narrow<lanes::AtanApproxF<lanes::L16<false>>>(in, out, count);
}

} // namespace shaping_probe::avx512_emulated
