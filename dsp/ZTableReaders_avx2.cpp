#include "dsp/ZIntegerRamps.h"
#include "dsp/ZKernelAvx2.h"
#include "dsp/ZTableReaders.h"
#include "platform/perf/VectorOps.h"

// Position by position in the wider encoding, each interpolation a chain of
// fused multiply-adds.
namespace kernels::avx2 {
namespace {
#include "dsp/ZTableReadersWide.inc"
} // namespace

#include "dsp/ZTableReaderBodies.inc"

} // namespace kernels::avx2
