// The AVX2 approximations of dsp/ZApproxAvx2.h over whole arrays, for the
// tests: counts must be multiples of the vector width.
#include "dsp/ZApproxAvx2.h"
#include "tests/dsp/filters/ApproxProbe.h"

namespace approx_probe {

namespace {

// Applies one vector function, fixed at compile time as a template argument, to an array in
// register-sized steps; the exported probes only choose that function. Loads and stores are
// unaligned, so ordinary vectors will do. A tail shorter than a register is neither read nor
// written: with count 20 the float loop covers elements 0 to 15 and leaves 16 to 19.
template <__m256 (*Function)(__m256)> void OverF(const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, Function(_mm256_loadu_ps(in + i)));
}
template <__m256d (*Function)(__m256d)> void OverD(const double* in, double* out, int32_t count) {
    for (int32_t i = 0; i + 4 <= count; i += 4)
        _mm256_storeu_pd(out + i, Function(_mm256_loadu_pd(in + i)));
}

} // namespace

void SineF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx2::SineApprox>(in, out, count);
}
void LogF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx2::LogApprox>(in, out, count);
}
void ExpF(const float* in, float* out, int32_t count) {
    OverF<kernels::avx2::ExpApprox>(in, out, count);
}
// The parameter type __m256d selects the double overload of SineApprox.
void SineD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx2::SineApprox>(in, out, count);
}
void LogD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx2::LogApprox>(in, out, count);
}
void ExpD(const double* in, double* out, int32_t count) {
    OverD<kernels::avx2::ExpApprox>(in, out, count);
}

} // namespace approx_probe
