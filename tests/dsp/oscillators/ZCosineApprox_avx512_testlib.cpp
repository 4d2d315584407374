// Runs the AVX-512 cosine on the emulation layer, sixteen floats at a time; the macro must precede
// the include to count.
#define TZ_KERNEL_AVX512_EMULATION 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx512.h"
#pragma GCC diagnostic pop
#include "tests/dsp/oscillators/CosineApproxProbe.h"

void cosine_probe::CosineAvx512Emulated(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, kernels::avx512_emulated::CosineApprox(_mm512_loadu_ps(in + i)));
}
