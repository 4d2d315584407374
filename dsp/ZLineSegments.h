#pragma once
// The double forms of the straight and quadratic envelope segments, which the
// vector library holds beside its other element-wise kernels. Each takes the
// segment's parameter block: {end, intercept, slope} for the line (end is not
// read), {a, b, c} for the quadratic.
//
//   ControlPointT7RangeD (block, dst, start, step, count)
//       v = start * slope + intercept, then v += step * slope per element
//   ControlPointT7MapD   (block, dst, src, count)   MulAddScalarD(dst, src, count, slope, intercept)
//   ControlPointT8RangeD (block, dst, start, step, count)
//       (a * t + b) * t + c with t advanced by repeated addition of step
//
// The Range forms return count. The wide bodies fuse the first value of the
// line and both steps of the quadratic, so they may differ in the last bit.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZSegmentRangeCountDKernel = int32_t(const double* block, double* dst, double start, double step,
                                          int32_t count);
using ZSegmentMapDKernel = void(const double* block, double* out, const double* in, int32_t count);

extern ZKernel<ZSegmentRangeCountDKernel> ControlPointT7RangeD;
extern ZKernel<ZSegmentMapDKernel> ControlPointT7MapD;
extern ZKernel<ZSegmentRangeCountDKernel> ControlPointT8RangeD;

#define TZ_LINE_SEGMENT_BODIES                                                                               \
    ZSegmentRangeCountDKernel ControlPointT7RangeD, ControlPointT8RangeD;                                    \
    ZSegmentMapDKernel ControlPointT7MapD;

namespace kernels::generic {
TZ_LINE_SEGMENT_BODIES
}
namespace kernels::avx2 {
TZ_LINE_SEGMENT_BODIES
}
#undef TZ_LINE_SEGMENT_BODIES
