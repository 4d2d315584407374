// The AVX-512 approximations of dsp/ZApproxAvx512.h on the emulation layer
// over whole arrays, for the tests: counts must be multiples of the vector
// width (16 floats, 8 doubles).
#define TZ_KERNEL_AVX512_EMULATION 1
#include "dsp/ZApproxAvx512.h"
#include "tests/dsp/filters/ApproxProbe.h"

namespace approx_probe::avx512_emulated {

namespace {

template <__m512 (*Function)(__m512)> void OverF(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, Function(_mm512_loadu_ps(in + i)));
}
template <__m512d (*Function)(__m512d)> void OverD(const double* in, double* out, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, Function(_mm512_loadu_pd(in + i)));
}

} // namespace

void SineF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx512_emulated::SineApprox>(in, out, count);
}
void LogF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx512_emulated::LogApprox>(in, out, count);
}
void ExpF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx512_emulated::ExpApprox>(in, out, count);
}
void SineD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx512_emulated::SineApprox>(in, out, count);
}
void LogD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx512_emulated::LogApprox>(in, out, count);
}
void ExpD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx512_emulated::ExpApprox>(in, out, count);
}

} // namespace approx_probe::avx512_emulated
