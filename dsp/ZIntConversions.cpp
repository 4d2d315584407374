/*
 * Portable bodies for widening, narrowing, scaling and splitting integer arrays, with their kernel
 * objects defined at the end. Most pass a lambda to ConvertInts, whose second, unnamed parameter
 * has the output's type and is ignored here; plain copies use memcpy.
 */
#include "dsp/ZIntConversions.h"

#include <cstring>

#include "dsp/ZWrapping.h"

namespace kernels::generic {
namespace {

#include "dsp/ZIntConversionLoops.inc"

// The low 16 or 32 bits, defined for every value.
int16_t Low16Of(int64_t v) {
    // Going through unsigned types makes the cut modular: 40000 becomes -25536.
    return (int16_t)(uint16_t)(uint64_t)v;
}
int32_t Low32Of(int64_t v) {
    return (int32_t)(uint32_t)(uint64_t)v;
}

} // namespace

#include "dsp/ZIntConversionsBodies.inc"

void WidenI32ToI64(int64_t* dst, const int32_t* src, int32_t count) {
    ConvertInts(dst, src, count, [](int32_t s, int64_t) { return (int64_t)s; });
}
void CopyI64(int64_t* dst, const int64_t* src, int32_t count) {
    // A negative count cast to size_t would become a huge length.
    if (count > 0) std::memcpy(dst, src, sizeof(int64_t) * (size_t)count);
}

void ScaleToI16I32(int16_t* dst, const int32_t* src, int32_t count, int32_t a) {
    ConvertInts(dst, src, count, [a](int32_t s, int16_t) { return Low16Of(WrapMul(a, s)); });
}
void ScaleToI32I32(int32_t* dst, const int32_t* src, int32_t count, int32_t a) {
    ConvertInts(dst, src, count, [a](int32_t s, int32_t) { return WrapMul(a, s); });
}
void ScaleToI64I32(int64_t* dst, const int32_t* src, int32_t count, int32_t a) {
    // Both factors are widened before multiplying, so 100000 * 100000 gives 10000000000 instead of
    // wrapping.
    ConvertInts(dst, src, count, [a](int32_t s, int64_t) { return (int64_t)a * (int64_t)s; });
}
void ScaleToI16I64(int16_t* dst, const int64_t* src, int32_t count, int32_t a) {
    ConvertInts(dst, src, count, [a](int64_t s, int16_t) { return Low16Of(WrapMul((int64_t)a, s)); });
}
void ScaleToI32I64(int32_t* dst, const int64_t* src, int32_t count, int32_t a) {
    ConvertInts(dst, src, count, [a](int64_t s, int32_t) { return Low32Of(WrapMul((int64_t)a, s)); });
}
void ScaleToI64I64(int64_t* dst, const int64_t* src, int32_t count, int64_t a) {
    ConvertInts(dst, src, count, [a](int64_t s, int64_t) { return WrapMul(a, s); });
}

void SplitIntFracI32(int32_t* whole, int32_t* fraction, const int32_t* src, int32_t count) {
    if (count <= 0) return;
    std::memset(fraction, 0, sizeof(int32_t) * (size_t)count);
    std::memcpy(whole, src, sizeof(int32_t) * (size_t)count);
}
void SplitIntFracI64(int32_t* whole, int64_t* rest, const int64_t* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int64_t v = src[i];
        const int32_t low = Low32Of(v);
        // The low part is signed, so the rest is a multiple of 2^32: 4294967295 splits into -1 and
        // 4294967296. Near the top of the range the subtraction overflows, hence WrapSub; adding
        // the parts with wrapping restores v.
        rest[i] = WrapSub(v, (int64_t)low);
        whole[i] = low;
    }
}

} // namespace kernels::generic

// Variadic because the commas inside the kernel types split them into several macro arguments.
#define TZ_DEFINE_WIDE(Name, ...) TZ_KERNEL_GENERIC_AVX2(Name);
#define TZ_DEFINE_ONE(Name, ...) TZ_KERNEL_GENERIC(Name);
TZ_INT_CONVERSION_WIDE_KERNELS(TZ_DEFINE_WIDE)
TZ_INT_CONVERSION_ONE_BODY_KERNELS(TZ_DEFINE_ONE)
#undef TZ_DEFINE_WIDE
#undef TZ_DEFINE_ONE
