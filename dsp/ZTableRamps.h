#pragma once
// Reading a float table along a ramp of positions start, start + step, ...:
// how a buffer of samples is played back at another rate.
//
//   InterpolateTableCubicBlock (dst, count, table, length, start, step)
//       Catmull-Rom through table[k - 1] .. table[k + 2] at each position
//       (k its integer part, t its fraction), while the next position stays
//       at or below length; zeros after that.
//
// Positions are 32.32 fixed point (start and step times 2^32, truncated)
// and advance by exact integer additions, so a long run does not drift. The
// caller keeps table[k - 1] .. table[k + 2] readable for every position
// used: up to table[length + 1] for a positive step, table[-1] below 1.0.
// Positions beyond the 32.32 range are taken at its ends. Only a generic
// body for now.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZTableRampFKernel = void(float* dst, int32_t count, const float* table, int32_t length, double start,
                               double step);

extern ZKernel<ZTableRampFKernel> InterpolateTableCubicBlock;

namespace kernels::generic {
ZTableRampFKernel InterpolateTableCubicBlock;
}
