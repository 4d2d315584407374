#include "dsp/ZApproxAvx512.h"
#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZSegmentArrays.h"

// The AVX2 bodies' formulas on wider blocks: every element a vector block
// covers gets the bits the AVX2 body gives it, and the last elements (fewer
// than 4 floats or 2 doubles) go through the maths library as there.
namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Blocks of 16 floats or 8 doubles, then one masked block of half and one of
// a quarter of that (the other lanes hold zeros, whose special values stay in
// their own lanes); returns where the last 0 to 3 floats or the last double
// begin. Each block is read whole before it is written.
template <class T, class Block> int32_t Passes(T* out, const T* in, int32_t count, Block block) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    int32_t i = 0;
    for (; count - i >= L; i += L)
        Vec::Store(out + i, block(Vec::Load(in + i)));
    for (const int32_t width : {L / 2, L / 4}) {
        if (count - i >= width) {
            const typename Vec::Mask m = Vec::TailMask(width);
            Vec::StoreTail(out + i, m, block(Vec::LoadTail(in + i, m)));
            i += width;
        }
    }
    return i;
}

#include "dsp/filters/ZSegmentArraysWide.inc"

} // namespace

#include "dsp/filters/ZSegmentArraysBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
