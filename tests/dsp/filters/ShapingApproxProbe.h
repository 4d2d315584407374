#pragma once
// The shaping kernels' vector approximations over whole arrays, for the
// tests: the AVX2 ones (ZShapingApprox_avx2_testlib.cpp; only where the
// processor has AVX2; counts multiples of 8) and the AVX-512 ones on the
// emulation layer (ZShapingApprox_avx512_testlib.cpp; any processor): Wide
// as in the blocks of 16 (counts multiples of 16), Narrow as in the masked
// blocks of 8 (counts multiples of 8).

#include <cstdint>

namespace shaping_probe {
void TanhF(const float* in, float* out, int32_t count);
void AtanF(const float* in, float* out, int32_t count);
} // namespace shaping_probe

namespace shaping_probe::avx512_emulated {
void TanhWideF(const float* in, float* out, int32_t count);
void AtanWideF(const float* in, float* out, int32_t count);
void TanhNarrowF(const float* in, float* out, int32_t count);
void AtanNarrowF(const float* in, float* out, int32_t count);
} // namespace shaping_probe::avx512_emulated
