/*
 * Checks how ZString prints integers and doubles and how it parses integers. The cases are tables
 * run through the same calls, with parsing repeated on raw text, UTF-16 strings and borrowed 8-bit
 * strings, which must agree. Integers that are too large wrap around instead of stopping at a
 * limit, and a parser also reports how many characters it used. The last test repeats some
 * printing under a locale with a decimal comma, where the point must stay.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "base/ZString.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Wide;

TEST(ZStringNumbers, PrintsIntegersPaddedInAnyBase) {
    struct Case {
        uint64_t value;
        int base;
        int8_t width;
        ZChar pad;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, 0, '0', "0"},
        {0, 2, 0, '0', "0"},
        {0, 16, 3, '0', "000"},
        {5, 10, 4, '0', "0005"},
        {255, 16, 0, '0', "FF"},
        {123456, 10, 3, '0', "123456"}, // longer than the width: not cut
        {5, 2, 0, '0', "101"},
        {UINT64_MAX, 16, 0, '0', "FFFFFFFFFFFFFFFF"},
        {UINT64_MAX, 10, 0, '0', "18446744073709551615"},
        {7, 10, 3, '*', "**7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZString::FromInteger(c.value, c.base, c.width, c.pad), ZString::FromNarrow(c.text))
            << c.text;
    EXPECT_EQ(ZString::FromIntegerHex(0xABC), "0000000000000ABC");
    // 127 is the largest width an int8_t can hold.
    EXPECT_EQ(ZString::FromInteger(1, 2, 127, '0').Length(), 127);
}

TEST(ZStringNumbers, PrintsSignInFrontOfThePadding) {
    struct Case {
        int64_t value;
        int base;
        int8_t width;
        ZChar pad;
        const char* text;
    };
    // The width covers the digits alone, so -5 with width 4 takes five characters. INT64_MIN has
    // no positive int64_t counterpart, so its magnitude 2^63 must be handled as unsigned.
    const Case cases[] = {
        {-5, 10, 4, '0', "-0005"},
        {-5, 10, 4, ' ', "-   5"},
        {5, 10, 4, ' ', "   5"},
        {-255, 16, 0, '0', "-FF"},
        {INT64_MIN, 10, 0, '0', "-9223372036854775808"},
        {INT64_MIN, 16, 0, '0', "-8000000000000000"},
        {INT64_MAX, 10, 0, '0', "9223372036854775807"},
        {-1, 10, 127, '0', nullptr},
    };
    for (const Case& c : cases) {
        ZString s = ZString::FromSignedInteger(c.value, c.base, c.width, c.pad);
        if (c.text)
            EXPECT_EQ(s, ZString::FromNarrow(c.text)) << c.text;
        else
            EXPECT_EQ(s.Length(), 128); // the sign is not counted in the width
    }
}

TEST(ZStringNumbers, PrintsDoubles) {
    struct Case {
        double value;
        int8_t decimals;
        const char* text;
    };
    // With 0 decimals ties go to the even neighbour, 2.5 to 2 and 3.5 to 4. A tiny negative value
    // loses its sign, but -0.001 with two decimals keeps it as "-0.00". The rows with 12 follow
    // printf's %.12g instead: twelve significant digits, no trailing zeros, and an exponent for
    // very small or large values. The row without a text is checked by length, since 1e300 is not
    // exact in binary and prints 301 digits that are not a plain 1 and zeros.
    const Case cases[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {-3.5, 0, "-4"},
        {-0.4, 0, "0"},
        {0.5000000001, 0, "1"},
        {3000000000.0, 0, "3000000000"},
        {1e19, 0, "10000000000000000000"},
        {-1e300, 0, nullptr},
        {-0.0000001, 2, "0.00"},
        {-0.001, 2, "-0.00"},
        {-0.0, 3, "0.000"},
        {-0.5, 1, "-0.5"},
        {0.125, 2, "0.12"}, // exact tie: to even, as printf
        {0.375, 2, "0.38"},
        {1.005, 2, "1.00"}, // 1.005 is below the tie in binary
        {3.14159265, 4, "3.1416"},
        {1234567.0, 9, "1234567.000000000"},
        {1234567.0, 12, "1234567"},
        {0.1, 12, "0.1"},
        {1.0 / 3.0, 12, "0.333333333333"},
        {0.0000001, 12, "1e-07"},
        {1e20, 12, "1e+20"},
        {-0.0000001, 12, "-1e-07"},
    };
    for (const Case& c : cases) {
        ZString s = ZString::FromDouble(c.value, c.decimals);
        if (c.text)
            EXPECT_EQ(s, ZString::FromNarrow(c.text)) << c.value << " with " << (int)c.decimals;
        else
            EXPECT_EQ(s.Length(), 302); // '-' and 301 digits
    }
    EXPECT_EQ(ZString::FromDouble(std::numeric_limits<double>::infinity(), 0), "inf");
    EXPECT_EQ(ZString::FromDouble(-std::numeric_limits<double>::infinity(), 2), "-inf");
}

TEST(ZStringNumbers, ParsesIntegers) {
    struct Case {
        const char* text;
        int base;
        int64_t value32; // as the int32 parser gives it
        int64_t value64;
        int32_t count;
    };
    // The count includes a minus sign, even when no digit follows, and is 0 where parsing cannot
    // start: a plus sign and a leading space are not accepted. Results keep the low bits:
    // 4294967297 is 2^32 + 1 and gives 1 in 32 bits, and 18446744073709551617 is 2^64 + 1 and
    // gives 1 in both. In base 8 the 9 of "19" ends the number after one character.
    const Case cases[] = {
        {"", 10, 0, 0, 0},
        {"-", 10, 0, 0, 1},
        {"--5", 10, 0, 0, 1},
        {"+5", 10, 0, 0, 0},
        {" 5", 10, 0, 0, 0},
        {"12abc", 10, 12, 12, 2},
        {"-42", 10, -42, -42, 3},
        {"4294967297", 10, 1, 4294967297LL, 10},
        {"-2147483648", 10, INT32_MIN, -2147483648LL, 11},
        {"2147483648", 10, INT32_MIN, 2147483648LL, 10},
        {"-9223372036854775808", 10, 0, INT64_MIN, 20},
        {"18446744073709551617", 10, 1, 1, 20},
        {"ff", 16, 255, 255, 2},
        {"-FFz", 16, -255, -255, 3},
        {"19", 8, 1, 1, 1},
        {"101", 2, 5, 5, 3},
        {"ab", 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that an expected count of 0 proves the parser wrote it.
        int32_t n = -1;
        EXPECT_EQ(ZString::ToIntInBase(c.text, c.base, &n), (int32_t)c.value32) << c.text;
        EXPECT_EQ(n, c.count) << c.text;
        EXPECT_EQ(ZString::ToInt64InBase(c.text, c.base, &n), c.value64) << c.text;
        EXPECT_EQ(n, c.count) << c.text;

        ZString wide = ZString::FromNarrow(c.text); // UTF-16 form
        ZString lit;
        // The string keeps the pointer, which is fine here because the table's texts are literals.
        lit.AssignLiteral(c.text); // borrowed 8-bit form
        for (const ZString* s : {&wide, &lit}) {
            EXPECT_EQ(s->ToIntInBase(c.base, &n), (int32_t)c.value32) << c.text;
            EXPECT_EQ(s->ToInt64(c.base, &n), c.value64) << c.text;
            EXPECT_EQ(n, c.count) << c.text;
            if (c.base == 10) {
                EXPECT_EQ(s->ToInt(&n), (int32_t)c.value32) << c.text;
                EXPECT_EQ(ZString::ToInt(c.text), (int32_t)c.value32) << c.text;
                EXPECT_EQ(ZString::ToInt64(wide.Units()), c.value64) << c.text;
            }
        }
    }
    // Decimal parsers take no hexadecimal letters.
    EXPECT_EQ(ZString::ToInt(u"7f"), 7);
    // The cast picks the overload for narrow text; a null pointer parses as 0.
    EXPECT_EQ(ZString::ToInt((const char*)nullptr), 0);
    // U+0661 is a digit in Unicode but not one of 0 to 9, so it ends the number.
    EXPECT_EQ(Wide(u"-12\u0661").ToInt(), -12);
}

TEST_F(CommaLocale, DoublesKeepThePointUnderACommaLocale) {
    char probe[16];
    // Without this probe the checks below would prove nothing on a system where the locale did not
    // take effect.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force
    EXPECT_EQ(ZString::FromDouble(1.5, 2), "1.50");
    EXPECT_EQ(ZString::FromDouble(0.0000001, 12), "1e-07");
    EXPECT_EQ(ZString::FromDouble(1234.5678, 12), "1234.5678");
}

} // namespace
