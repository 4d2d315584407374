#include "dsp/ZIntegerRamps.h"
#include "dsp/ZKernelAvx512.h"
#include "dsp/ZTableReaders.h"
#include "platform/perf/VectorOps.h"

// Position by position in the wider encoding, each interpolation a chain of
// fused multiply-adds.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
#include "dsp/ZTableReadersWide.inc"
} // namespace

#include "dsp/ZTableReaderBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
