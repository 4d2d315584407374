/*
 * Turns text and attribute variants into numbers, with out-of-range integers landing on a limit of
 * the target type. Integer targets go through int64 first, and the narrower ones saturate that
 * result again. Float and double targets use the variant's own conversion.
 */
#include "values/ZValueNumbers.h"

#include "base/ZVariant.h"

namespace zvalue_detail {

int64_t ParseDecimalSaturated(const ZString& text, int32_t* digits) {
    int32_t i = 0;
    const bool negative = text.CharAt(0) == '-';
    if (negative) i = 1;
    // Past 2^63 more digits cannot bring the value back into range.
    constexpr __int128 kCap = (__int128)1 << 64;
    __int128 magnitude = 0;
    const int32_t first = i;
    // Past the cap the loop still consumes digits, so the count covers them all while the
    // magnitude stays below 10 * 2^64.
    for (; text.CharAt(i) >= '0' && text.CharAt(i) <= '9'; ++i)
        if (magnitude < kCap) magnitude = magnitude * 10 + (text.CharAt(i) - '0');
    if (digits) *digits = i - first;
    return SaturateWide<int64_t>(negative ? -magnitude : magnitude);
}

int64_t VariantToInt64Saturated(const ZVariant& v) {
    switch (v.GetType()) {
    case ZVariant::kInt64:
    case ZVariant::kInt32:
    case ZVariant::kInt16:
    case ZVariant::kInt8:
        return v.ToInt64();
    case ZVariant::kFloat:
    case ZVariant::kDouble:
        return SaturateRound<int64_t>(v.ToDouble());
    case ZVariant::kText:
        return ParseDecimalSaturated(ZString(v.GetText()));
    default:
        return 0;
    }
}

template <> double VariantToNumber<double>(const ZVariant& v) {
    return v.ToDouble();
}
template <> float VariantToNumber<float>(const ZVariant& v) {
    return v.ToFloat();
}
template <> int64_t VariantToNumber<int64_t>(const ZVariant& v) {
    return VariantToInt64Saturated(v);
}
template <> int32_t VariantToNumber<int32_t>(const ZVariant& v) {
    return SaturateWide<int32_t>(VariantToInt64Saturated(v));
}
template <> int16_t VariantToNumber<int16_t>(const ZVariant& v) {
    // A stored 70000 survives the int64 step and becomes 32767 here instead of wrapping to 4464.
    return SaturateWide<int16_t>(VariantToInt64Saturated(v));
}

} // namespace zvalue_detail
