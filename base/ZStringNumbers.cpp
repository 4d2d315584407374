// Numbers as text: printing integers and doubles, parsing integers.
//
// Output is always in the C locale's form ('.' as decimal point) whatever the
// process locale is, so doubles go through std::to_chars, which prints as
// printf does in the C locale but never consults the locale.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/ZString.h"

namespace {

const char kDigits[] = "0123456789ABCDEF";

// Digits, padding and sign, right to left. The widest text is 64 binary
// digits or 127 pad characters, plus the sign.
constexpr int kNumberBuffer = 136;

ZString PrintMagnitude(uint64_t magnitude, bool negative, int base, int8_t width, ZChar pad) {
    if (base < 2 || base > 16) base = 10;
    ZChar buf[kNumberBuffer];
    int pos = kNumberBuffer;
    if (base == 10) {
        // A constant divisor: a multiplication instead of a division per digit.
        do {
            buf[--pos] = (ZChar)('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    } else {
        do {
            buf[--pos] = (ZChar)kDigits[magnitude % (uint64_t)base];
            magnitude /= (uint64_t)base;
        } while (magnitude != 0);
    }
    while (kNumberBuffer - pos < width)
        buf[--pos] = pad;
    if (negative) buf[--pos] = '-';
    return ZString::FromWideCount(buf + pos, kNumberBuffer - pos);
}

ZString FromChars(const char* begin, const char* end) {
    return ZString::FromNarrowCount(begin, (int32_t)(end - begin));
}

// Rounds to the nearest integer, a tie going to the even neighbour, without
// depending on the floating-point environment's rounding mode.
double RoundHalfEven(double v) {
    double r = std::floor(v);
    double diff = v - r; // exact for every finite double
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

inline int DigitValue(uint32_t c) {
    if (c >= '0' && c <= '9') return (int)(c - '0');
    if (c >= 'A' && c <= 'F') return (int)(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return (int)(c - 'a' + 10);
    return 99;
}

// An optional '-', then digits of the base. The value wraps in the unsigned
// type of the result's width; the sign is applied in unsigned arithmetic too,
// so no text leads to signed overflow.
template <class U, class C> U ParseInteger(const C* text, int base, int32_t* count) {
    if (base > 16) base = 16; // the digit table ends at F; this also stops at the terminator
    U value = 0;
    int32_t i = 0;
    if (text) {
        bool negative = false;
        if (text[0] == '-') {
            negative = true;
            i = 1;
        }
        for (;; ++i) {
            int d = DigitValue((uint32_t)(std::make_unsigned_t<C>)text[i]);
            if (d >= base) break;
            value = (U)(value * (U)base + (U)d);
        }
        if (negative) value = (U)(U(0) - value);
    }
    if (count) *count = i;
    return value;
}

} // namespace

ZString ZString::FromInteger(uint64_t value, int base, int8_t width, ZChar pad) {
    return PrintMagnitude(value, false, base, width, pad);
}

ZString ZString::FromSignedInteger(int64_t value, int base, int8_t width, ZChar pad) {
    // The magnitude in unsigned arithmetic: the most negative value has no
    // positive counterpart in int64.
    uint64_t magnitude = value < 0 ? uint64_t(0) - (uint64_t)value : (uint64_t)value;
    return PrintMagnitude(magnitude, value < 0, base, width, pad);
}

ZString ZString::FromIntegerHex(uint64_t value) {
    return FromInteger(value, 16, 16, '0');
}

ZString ZString::FromDouble(double value, int8_t decimals) {
    char buf[400];
    char* end = buf + sizeof buf;
    if (decimals <= 0) {
        if (!std::isfinite(value)) return FromChars(buf, std::to_chars(buf, end, value).ptr);
        double r = RoundHalfEven(value);
        // Inside the int64 range the integer printer gives the text; beyond
        // it the rounded value is printed without a cast that could overflow.
        if (r >= -9223372036854775808.0 && r < 9223372036854775808.0)
            return FromSignedInteger((int64_t)r, 10, 0, '0');
        return FromChars(buf, std::to_chars(buf, end, r, std::chars_format::fixed, 0).ptr);
    }
    if (decimals <= 9) {
        // A tiny value, negative ones included, prints as plain zero.
        if (std::fabs(value) < 1e-6) value = 0.0;
        return FromChars(buf, std::to_chars(buf, end, value, std::chars_format::fixed, decimals).ptr);
    }
    return FromChars(buf, std::to_chars(buf, end, value, std::chars_format::general, decimals).ptr);
}

int32_t ZString::ToInt(const char* text, int32_t* count) {
    return (int32_t)ParseInteger<uint32_t>(text, 10, count);
}
int32_t ZString::ToInt(const ZChar* text, int32_t* count) {
    return (int32_t)ParseInteger<uint32_t>(text, 10, count);
}
int64_t ZString::ToInt64(const char* text, int32_t* count) {
    return (int64_t)ParseInteger<uint64_t>(text, 10, count);
}
int64_t ZString::ToInt64(const ZChar* text, int32_t* count) {
    return (int64_t)ParseInteger<uint64_t>(text, 10, count);
}
int32_t ZString::ToIntInBase(const char* text, int base, int32_t* count) {
    return (int32_t)ParseInteger<uint32_t>(text, base, count);
}
int32_t ZString::ToIntInBase(const ZChar* text, int base, int32_t* count) {
    return (int32_t)ParseInteger<uint32_t>(text, base, count);
}
int64_t ZString::ToInt64InBase(const char* text, int base, int32_t* count) {
    return (int64_t)ParseInteger<uint64_t>(text, base, count);
}
int64_t ZString::ToInt64InBase(const ZChar* text, int base, int32_t* count) {
    return (int64_t)ParseInteger<uint64_t>(text, base, count);
}

// The member forms read the text in whichever width it is held; both are
// zero-terminated.
int32_t ZString::ToInt(int32_t* count) const {
    return IsNarrow() ? ToInt(NarrowData(), count) : ToInt(Units(), count);
}

int64_t ZString::ToInt64(int base, int32_t* count) const {
    if (base == 10) return IsNarrow() ? ToInt64(NarrowData(), count) : ToInt64(Units(), count);
    return IsNarrow() ? ToInt64InBase(NarrowData(), base, count) : ToInt64InBase(Units(), base, count);
}

int32_t ZString::ToIntInBase(int base, int32_t* count) const {
    return IsNarrow() ? ToIntInBase(NarrowData(), base, count) : ToIntInBase(Units(), base, count);
}
