#pragma once
// Number conversions of the value types that never leave the defined range:
// values come from layouts, presets and typing, so a far-off number or a NaN
// must land on a limit of the type instead of being undefined.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/ZString.h"

class ZVariant;

namespace zvalue_detail {

// A wide integer to the type's range.
template <class T> T SaturateWide(__int128 v) {
    constexpr __int128 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    return v < lo ? (T)lo : (v > hi ? (T)hi : (T)v);
}

// A double truncated toward zero into the type's range; NaN gives the lowest.
template <class T> T SaturateTruncate(double v) {
    if (std::isnan(v)) return std::numeric_limits<T>::min();
    // The limits as doubles: the upper one of int64 rounds up to 2^63, so the
    // comparison is strict there.
    constexpr double lo = (double)std::numeric_limits<T>::min();
    constexpr double hi = (double)std::numeric_limits<T>::max();
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return (T)v;
}

// The nearest integer, ties to even, in the type's range; NaN gives the lowest.
template <class T> T SaturateRound(double v) {
    if (!std::isfinite(v)) return SaturateTruncate<T>(v);
    return SaturateTruncate<T>(v - std::remainder(v, 1.0));
}

// The decimal integer at the start of the text (optional '-', then digits,
// nothing skipped before them) in the type's range; 0 without digits.
int64_t ParseDecimalSaturated(const ZString& text, int32_t* digits = nullptr);
template <class T> T ParseDecimal(const ZString& text) {
    return SaturateWide<T>(ParseDecimalSaturated(text));
}

// An attribute as a number of the type: integers in the type's range
// (floating values to the nearest, texts as decimals), floats and doubles as
// ZVariant converts them.
int64_t VariantToInt64Saturated(const ZVariant& v);
template <class T> T VariantToNumber(const ZVariant& v);

// x rounded to the nearest integer, ties to even, whatever the rounding mode.
inline double RoundHalfEven(double x) {
    return x - std::remainder(x, 1.0);
}

} // namespace zvalue_detail
