#include "dsp/oscillators/ZPhaseBendLanesAvx512.h"
#include "dsp/oscillators/ZPhaseBendScalar.h"
#include "dsp/oscillators/ZPhaseBends.h"
// Of the lookup header only the table reads serve here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/oscillators/ZWavetableLookupAvx512.h"
#pragma GCC diagnostic pop
#include "platform/perf/VectorOps.h"

namespace kernels::TZ_AVX512_NAMESPACE {
// The position and window functions first: the type kernels call them.
#include "dsp/oscillators/ZPhaseBendsWide.inc"

#include "dsp/oscillators/ZPhaseBendBodies.inc"
} // namespace kernels::TZ_AVX512_NAMESPACE
