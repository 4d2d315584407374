// The compiler's own vectorisation as a peer of the wide bodies: plain loops
// of the kernels' formulas, built at -O3 with AVX2 and FMA allowed but
// contraction off (cmake/deps/bench_kernels_bench.cmake), so the compiler
// fuses only where a loop writes a fused multiply-add, as the AVX2 body does.
// Each loop gives the AVX2 body's results on the benchmark's data. No
// standard-library templates here: their copies, built with AVX2, could be
// the ones the linker keeps for the rest of the program.

#include <cstdint>

namespace o3peer {

void MulAddScalarF(float* dst, const float* src, int32_t n, float scale, float offset) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = __builtin_fmaf(src[i], scale, offset);
}

void PowerOf4F(float* dst, const float* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float s = src[i] * src[i];
        dst[i] = s * s;
    }
}

void NegateF(float* dst, const float* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = -src[i];
}

void ClampArrayF(float* dst, const float* src, int32_t n, float low, float high) {
    for (int32_t i = 0; i < n; ++i) {
        const float v = src[i] < high ? src[i] : high;
        dst[i] = v > low ? v : low;
    }
}

void FloorD(double* dst, const double* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = __builtin_floor(src[i]);
}

void MultiplyScaledF(float* dst, const float* a, const float* b, int32_t n, float gain) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (a[i] * gain) * b[i];
}

void ScaleDToF(float* dst, const double* src, int32_t n, double x) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (float)(src[i] * x);
}

void ScaleI32ToF(float* dst, const int32_t* src, int32_t n, int32_t a) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (float)(int32_t)((uint32_t)src[i] * (uint32_t)a);
}

void ConvertToI16SamplesF(int16_t* dst, const float* src, int32_t n, float scale) {
    const float f = scale * 32765.0f;
    for (int32_t i = 0; i < n; ++i) {
        float x = src[i] < 1.0f ? src[i] : 1.0f;
        x = x > -1.0f ? x : -1.0f;
        dst[i] = (int16_t)(int32_t)(x * f);
    }
}

void ZeroNegativesI32(int32_t* dst, const int32_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i] < 0 ? 0 : src[i];
}

void InterleavePairs32(float* dst, const float* first, const float* second, int32_t count) {
    for (int32_t i = 0; i < count / 2; ++i) {
        dst[2 * i] = first[i];
        dst[2 * i + 1] = second[i];
    }
}

int32_t DeltaDecodeI32ToF(float* dst, const int32_t* src, int32_t n, int32_t start, float scale) {
    uint32_t acc = (uint32_t)start;
    for (int32_t i = 0; i < n; ++i) {
        acc += (uint32_t)src[i];
        dst[i] = (float)(int32_t)acc * scale;
    }
    return (int32_t)acc;
}

double RampF(float* dst, int32_t n, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < n; ++i) {
        dst[i] = (float)a;
        a = a + step;
    }
    return a;
}

double SumF(const float* values, int32_t n) {
    double r = 0;
    for (int32_t i = 0; i < n; ++i)
        r = r + (double)values[i];
    return r;
}

} // namespace o3peer
