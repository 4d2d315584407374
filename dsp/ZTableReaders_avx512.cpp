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

void TableLookupLinearF(const ZSampleTable* table, float* out, const float* phases, int32_t count) {
    ReadWrapped<false>(table, out, phases, count);
}
void TableLookupLinearToD(const ZSampleTable* table, double* out, const float* phases, int32_t count) {
    ReadWrapped<false>(table, out, phases, count);
}
void TableLookupCubicF(const ZSampleTable* table, float* out, const float* phases, int32_t count) {
    ReadWrapped<true>(table, out, phases, count);
}
void TableLookupCubicToD(const ZSampleTable* table, double* out, const float* phases, int32_t count) {
    ReadWrapped<true>(table, out, phases, count);
}

} // namespace kernels::TZ_AVX512_NAMESPACE
