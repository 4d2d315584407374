#pragma once
// Swaps and square-matrix products.
//
//   Swap           (a, b, count)   a[i] and b[i] exchanged as raw words (NaN
//                                  payloads and zeros' signs survive); a may be b
//   MatrixMultiply (out, a, b, n)  out = a × b for n × n matrices stored row by
//                                  row: out[i·n + j] = Σk a[i·n + k]·b[k·n + j],
//                                  summed in the element type from 0 in
//                                  increasing k, written row by row; out must
//                                  not overlap a or b
//
// Indexes are formed in 64 bits. The I32 and I64 forms have one body for every level
// and wrap in two's complement. The AVX2 bodies (which also serve AVX-512
// processors) add each product with one rounding, so float and double
// products may differ from the generic body in the last bits; swaps are
// identical everywhere.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZSwapFKernel = void(float* a, float* b, int32_t count);
using ZSwapDKernel = void(double* a, double* b, int32_t count);
using ZSwapI32Kernel = void(int32_t* a, int32_t* b, int32_t count);
using ZSwapI64Kernel = void(int64_t* a, int64_t* b, int32_t count);
using ZMatrixFKernel = void(float* out, const float* a, const float* b, int32_t n);
using ZMatrixDKernel = void(double* out, const double* a, const double* b, int32_t n);
using ZMatrixI32Kernel = void(int32_t* out, const int32_t* a, const int32_t* b, int32_t n);
using ZMatrixI64Kernel = void(int64_t* out, const int64_t* a, const int64_t* b, int32_t n);

extern ZKernel<ZSwapFKernel> SwapF;
extern ZKernel<ZSwapDKernel> SwapD;
extern ZKernel<ZSwapI32Kernel> SwapI32;
extern ZKernel<ZSwapI64Kernel> SwapI64;
extern ZKernel<ZMatrixFKernel> MatrixMultiplyF;
extern ZKernel<ZMatrixDKernel> MatrixMultiplyD;
extern ZKernel<ZMatrixI32Kernel> MatrixMultiplyI32;
extern ZKernel<ZMatrixI64Kernel> MatrixMultiplyI64;

#define TZ_MATRIX_BODIES                                                                                     \
    ZSwapFKernel SwapF;                                                                                      \
    ZSwapDKernel SwapD;                                                                                      \
    ZMatrixFKernel MatrixMultiplyF;                                                                          \
    ZMatrixDKernel MatrixMultiplyD;

namespace kernels::generic {
TZ_MATRIX_BODIES
ZSwapI32Kernel SwapI32;
ZSwapI64Kernel SwapI64;
ZMatrixI32Kernel MatrixMultiplyI32;
ZMatrixI64Kernel MatrixMultiplyI64;
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_MATRIX_BODIES
}
#undef TZ_MATRIX_BODIES
