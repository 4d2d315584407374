#pragma once
// The inner loop of the windowed-sinc resampler: outputs read at the
// positions pos, pos + ratio, ... of one block of every channel, each the sum
// of the 37 samples around the position times kernel weights interpolated
// from a table of 128 phases a sample.
//
//   SincInterpolateRunF (run, position, end, index, limit)
//     while *position < end and index < limit:
//       whole = (int32_t)*position, f = *position - whole,
//       outputs[c][index] = the sum over window[c][whole - first + 0 .. 36]
//       for every channel c; *position += ratio, index += 1.
//     Returns the index after the last output written.
//
// The kernel table h (entry n the kernel at n / 128 samples) is read as phase
// rows: row p (0 .. kSincPhaseRows - 1) holds h[p + 128 j] for j = 0 ..
// kSincRowStride - 1, zero past the table's end, so the weights of one
// fraction lie along two pairs of neighbouring rows. With x = 128 f,
// ix = (int32_t)x, fx = x - ix, y = 128 - x, iy = (int32_t)y, fy = y - iy and
// lerp(p, j, u) = R[p][j] + (R[p + 1][j] - R[p][j]) u, the sample at the
// position takes b[0] = lerp(ix, 0, fx), the one d + 1 before it
// b[d + 1] = lerp(ix, d + 1, fx) and the one d + 1 after it
// a[d] = lerp(iy, d, fy) (d = 0 .. 17). A window w sums in double in four
// chains, over k = 0, 2, .., 16:
//   before0 = w[18] b[0] + w[17 - k] b[k + 1] + ...
//   after0  = w[19 + k] a[k] + ...,   before1 = w[16 - k] b[k + 2] + ...,
//   after1  = w[20 + k] a[k + 1] + ...
// and the output is (float)((before0 + before1) + (after0 + after1)).
//
// Every body gives the same bits: the AVX2 body forms the weights four at a
// time and keeps the four chains in the four lanes of one vector.

#include <cstdint>

#include "dsp/ZKernel.h"

constexpr int32_t kSincPhaseRows = 130;
constexpr int32_t kSincRowStride = 24;

struct ZSincRun {
    const double* rows;          // kSincPhaseRows rows of kSincRowStride doubles
    const float* const* windows; // per channel; window[18] is source sample `first`
    float* const* outputs;       // per channel
    int32_t channels = 0;
    int32_t first = 0;
    double ratio = 0;
};

using ZSincInterpolateRunFKernel = int32_t(const ZSincRun* run, double* position, double end, int32_t index,
                                           int32_t limit);

extern ZKernel<ZSincInterpolateRunFKernel> SincInterpolateRunF;

namespace kernels::generic {
ZSincInterpolateRunFKernel SincInterpolateRunF;
}
namespace kernels::avx2 {
ZSincInterpolateRunFKernel SincInterpolateRunF;
}
