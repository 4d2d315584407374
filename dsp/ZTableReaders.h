#pragma once
// Table readers and the kernels over them.
//
// Readers (the oscillator kernels' routines, kept here beside the kernels
// that call them; each instruction set has its own instances):
//   ReadWrappedTableLinearF/D, ReadWrappedTableCubicF/D (table, out, phases, count)
//     a periodic table of power-of-two length N at phases in cycles; every
//     index wraps with the mask N - 1; the D forms store the float result widened.
//   InterpolateTable[16]{Step,Linear,Cubic}[FloatPos] (source, out, positions, count)
//     a plain table at float positions (k = trunc(p), t = p - k) or 32.32
//     fixed-point positions (low word the fraction f, t = f * 2^-32 in single
//     precision; high word the index k); source is the bare samples for the
//     float-table FloatPos readers, else a ZFloatTableReader or
//     ZInt16TableReader. Step: E(k) (float words copied unchanged); linear:
//     (E(k+1) - E(k)) t + E(k); cubic: Catmull-Rom through E(k) .. E(k+3)
//     between E(k+1) and E(k+2). 16-bit samples are converted exactly and the
//     value multiplied by scale. Each returns count (callers ignore it).
// Positions go in groups (generic 4; wide 8, then one 4) and then one by one,
// with the evaluation orders below. In the generic groups a fixed-point
// fraction of 2^31 or more is converted as its low 31 bits plus 2^31. The
// consecutive flag of a float-table reader with fixed positions reads a group
// whose last index is its first plus n - 1 as runs from the first index.
//   cubic, generic single: ((2 y1 + ym + 0.5 (((y2 - ym) + 3 (y0 - y1)) t - (y2 + 5 y0))) t + 0.5 (y1 - ym))
//   t + y0 cubic, generic group:  ((0.5 t ((3 (y0 - y1) - ym) + y2) + ((2 y1 + ym) - 0.5 (5 y0 + y2))) t +
//   0.5 (y1 - ym)) t + y0 wide: the same as chains of fused multiply-adds; linear t (E1 - E0) + E0 fused.
//
// Kernels (dispatched):
//   TableLookupLinearF/ToD, TableLookupCubicF/ToD (table, out, phases, count)
//     the wrapped reads; the generic bodies hand the call to the wrapped readers.
//   TableRead{Index,Linear,Cubic}{F,FixedF,I16,FixedI16}
//     (dst, count, table, length, positions[, scale], hint): thin adapters
//     that fill a reader record (the cubic ones one element before table, so
//     they read table[k - 1] .. table[k + 2]) and call their own reader; the
//     hint is read by the fixed-position float-table kernels only.
//   InterpolateTableCubicBlock / InterpolateTableLinearBlock
//     (dst, count, table, length, start, step): 32.32 positions start + i step
//     (exact integer sums) through IntRampUntilHighI64 up to the last one whose
//     successor stays within length, read one element before table[0] with
//     the hint set (cubic: the value at p; linear: the linear value at p - 1),
//     zeros after. Up to 1,024 positions live on the stack, more on the heap.
// Nothing is checked: the caller keeps every element read inside its table.
// Float positions convert to integers as the processor's truncating
// conversions do (out of range and NaN give the lowest integer); the block's
// start and step saturate at the ends of the 32.32 range (NaN gives 0). No
// conversion is undefined behaviour; the caller keeps start + count step
// within that range.

#include <cstdint>

#include "dsp/ZKernel.h"

struct ZSampleTable {
    int32_t length = 0; // a power of two
    int32_t spare = 0;
    const float* samples = nullptr;
};

struct ZFloatTableReader {
    const float* samples;
    bool consecutive;
};

struct ZInt16TableReader {
    const int16_t* samples;
    float scale;
    uint8_t flags; // not read
};

template <class Out>
using ZWrappedReader = void(const ZSampleTable* table, Out* out, const float* phases, int32_t count);
template <class Source, class Position>
using ZPositionReader = int32_t(const Source* source, float* out, const Position* positions, int32_t count);

#define TZ_TABLE_READERS                                                                                     \
    ZPositionReader<float, float> InterpolateTableStepFloatPos, InterpolateTableLinearFloatPos,              \
        InterpolateTableCubicFloatPos;                                                                       \
    ZPositionReader<ZFloatTableReader, int64_t> InterpolateTableStep, InterpolateTableLinear,                \
        InterpolateTableCubic;                                                                               \
    ZPositionReader<ZInt16TableReader, float> InterpolateTable16StepFloatPos,                                \
        InterpolateTable16LinearFloatPos, InterpolateTable16CubicFloatPos;                                   \
    ZPositionReader<ZInt16TableReader, int64_t> InterpolateTable16Step, InterpolateTable16Linear,            \
        InterpolateTable16Cubic;

using ZTableReadFKernel = void(float* dst, int32_t count, const float* table, int32_t length,
                               const float* positions, uint8_t hint);
using ZTableReadFixedFKernel = void(float* dst, int32_t count, const float* table, int32_t length,
                                    const int64_t* positions, uint8_t hint);
using ZTableReadI16Kernel = void(float* dst, int32_t count, const int16_t* table, int32_t length,
                                 const float* positions, float scale, uint8_t hint);
using ZTableReadFixedI16Kernel = void(float* dst, int32_t count, const int16_t* table, int32_t length,
                                      const int64_t* positions, float scale, uint8_t hint);
using ZTableBlockKernel = void(float* dst, int32_t count, const float* table, int32_t length, double start,
                               double step);

#define TZ_TABLE_KERNELS(X)                                                                                  \
    X(ZWrappedReader<float>, TableLookupLinearF)                                                             \
    X(ZWrappedReader<double>, TableLookupLinearToD)                                                          \
    X(ZWrappedReader<float>, TableLookupCubicF)                                                              \
    X(ZWrappedReader<double>, TableLookupCubicToD)                                                           \
    X(ZTableReadFKernel, TableReadIndexF)                                                                    \
    X(ZTableReadFixedFKernel, TableReadIndexFixedF)                                                          \
    X(ZTableReadI16Kernel, TableReadIndexI16)                                                                \
    X(ZTableReadFixedI16Kernel, TableReadIndexFixedI16)                                                      \
    X(ZTableReadFKernel, TableReadLinearF)                                                                   \
    X(ZTableReadFixedFKernel, TableReadLinearFixedF)                                                         \
    X(ZTableReadI16Kernel, TableReadLinearI16)                                                               \
    X(ZTableReadFixedI16Kernel, TableReadLinearFixedI16)                                                     \
    X(ZTableReadFKernel, TableReadCubicF)                                                                    \
    X(ZTableReadFixedFKernel, TableReadCubicFixedF)                                                          \
    X(ZTableReadI16Kernel, TableReadCubicI16)                                                                \
    X(ZTableReadFixedI16Kernel, TableReadCubicFixedI16)                                                      \
    X(ZTableBlockKernel, InterpolateTableCubicBlock)                                                         \
    X(ZTableBlockKernel, InterpolateTableLinearBlock)

#define TZ_TABLE_EXTERN(Type, Name) extern ZKernel<Type> Name;
TZ_TABLE_KERNELS(TZ_TABLE_EXTERN)
#undef TZ_TABLE_EXTERN

#define TZ_TABLE_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_TABLE_READERS
ZWrappedReader<float> ReadWrappedTableLinearF, ReadWrappedTableCubicF;
ZWrappedReader<double> ReadWrappedTableLinearD, ReadWrappedTableCubicD;
TZ_TABLE_KERNELS(TZ_TABLE_BODY)
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_TABLE_READERS
TZ_TABLE_KERNELS(TZ_TABLE_BODY)
} // namespace kernels::avx2
namespace kernels::avx512 {
TZ_TABLE_READERS
TZ_TABLE_KERNELS(TZ_TABLE_BODY)
} // namespace kernels::avx512
#undef TZ_TABLE_BODY
