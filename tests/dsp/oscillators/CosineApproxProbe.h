#pragma once
// The vector cosine of dsp/ZApprox*.h over whole arrays, for the tests: the
// AVX2 one (ZCosineApprox_avx2_testlib.cpp, only where the processor has
// AVX2; counts multiples of 8) and the AVX-512 one on the emulation layer
// (ZCosineApprox_avx512_testlib.cpp, anywhere; counts multiples of 16).

#include <cstdint>

namespace cosine_probe {
void CosineAvx2(const float* in, float* out, int32_t count);
void CosineAvx512Emulated(const float* in, float* out, int32_t count);
} // namespace cosine_probe
