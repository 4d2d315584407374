#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "dsp/filters/ZControlPoints.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {
#include "dsp/filters/ZControlPointsWide.inc"
} // namespace

#include "dsp/filters/ZControlPointBodies.inc"

} // namespace kernels::avx2
