#pragma once
// The AVX2 approximations, built into the tests (ZApprox_avx2_testlib.cpp).
// Run only where the processor has AVX2; counts are multiples of 8 (float)
// or 4 (double). The AVX-512 ones on the emulation layer
// (ZApprox_avx512_testlib.cpp) run anywhere; counts are multiples of 16 or 8.

#include <cstdint>

namespace approx_probe {
void SineF(const float* in, float* out, int32_t count);
void LogF(const float* in, float* out, int32_t count);
void ExpF(const float* in, float* out, int32_t count);
void SineD(const double* in, double* out, int32_t count);
void LogD(const double* in, double* out, int32_t count);
void ExpD(const double* in, double* out, int32_t count);
} // namespace approx_probe

namespace approx_probe::avx512_emulated {
void SineF(const float* in, float* out, int32_t count);
void LogF(const float* in, float* out, int32_t count);
void ExpF(const float* in, float* out, int32_t count);
void SineD(const double* in, double* out, int32_t count);
void LogD(const double* in, double* out, int32_t count);
void ExpD(const double* in, double* out, int32_t count);
} // namespace approx_probe::avx512_emulated
