#include "dsp/ZKernelAvx512.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "dsp/filters/ZControlPointShapes.h"
#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZSegmentArrays.h"
#include "platform/perf/VectorOps.h"

namespace kernels::TZ_AVX512_NAMESPACE {

// The array functions of this unit's level (on the emulation layer, those
// built on it as well).
ZStairsArrayFKernel StairsArrayF;
ZStairsArrayDKernel StairsArrayD;
ZSineSegmentArrayFKernel SineSegmentArrayF;
ZSineSegmentArrayDKernel SineSegmentArrayD;
ZPowerCurveArrayFKernel PowerCurveArrayF;
ZPowerCurveArrayDKernel PowerCurveArrayD;

namespace {
#include "dsp/filters/ZControlPointsWide.inc"
} // namespace

#include "dsp/filters/ZControlPointBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
