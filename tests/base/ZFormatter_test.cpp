/*
 * Checks a formatter that parses a format with numbered placeholders, takes them out of the text
 * and keeps a slot for each with position, width, pad, flags and precision. Each appended argument
 * is written at the slot of the next number, and later positions move along with the inserted
 * text. ZFormat does all of this in one call. The remaining tests cover exceptions built from a
 * formatter, the hex digit conversion, and the hook that reports foreign exceptions, which writes
 * to a global.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/ZException.h"
#include "base/ZFormatter.h"

namespace {

std::string S(const ZString& s) {
    return s.ToStdString();
}

TEST(ZFormatter, WholeFormats) {
    // Each argument becomes two hex digits, filled with a zero where needed: 255 gives FF and 10
    // gives 0A.
    EXPECT_EQ(S(ZFormat("{0x;02}{1x;02}{2x;02}{3x;02}", 255, 128, 0, 10)), "FF80000A");
    EXPECT_EQ(S(ZFormat("{0:02}:{1:02}:{2:02}.{3}", 9, 5, 7, 250000)), "09:05:07.250000");
    EXPECT_EQ(S(ZFormat("{0:04}-{1:02}-{2:02}", 2024, 3, 9)), "2024-03-09");
    EXPECT_EQ(S(ZFormat("{{{0}}}", "x")), "{x}");
    EXPECT_EQ(S(ZFormat("{0}{1} ({2+} cents)", "A", 4, 12)), "A4 (+12 cents)");
    EXPECT_EQ(S(ZFormat("Could not delete file \"{0}\".", ZString("/tmp/a b"))),
              "Could not delete file \"/tmp/a b\".");
    // The empty second argument still uses up slot 1, so 1.5 goes to {2.2} and is written with two
    // decimals.
    EXPECT_EQ(S(ZFormat("Downloading {0}{1} ... {2.2} MB/s, downloaded {3} MB, remaining {4}", "pkg", "", 1.5,
                        12, "1:00")),
              "Downloading pkg ... 1.50 MB/s, downloaded 12 MB, remaining 1:00");
    EXPECT_EQ(S(ZFormat("no placeholders {{}}")), "no placeholders {}");
}

TEST(ZFormatter, PlaceholderOptions) {
    struct Case {
        const char* format;
        int32_t number; // -1: none recorded
        uint8_t flags, width, pad, precision;
    };
    // Untouched options stay at width 0, blank pad and precision 4. The odder rows pin what the
    // parser does: "{0 123}" gives width 12, while "{0:10}" ends with pad '0' and width 0.
    const Case cases[] = {
        {"{0:04}", 0, 0, 4, '0', 4}, {"{0;04}", 0, 0, 4, '0', 4}, {"{0x;02}", 0, 1, 2, '0', 4},
        {"{1;03}", 1, 0, 3, '0', 4}, {"{0.1}", 0, 0, 0, ' ', 1},  {"{0;+.02}", 0, 2, 0, ' ', 2},
        {"{+0.2}", 0, 2, 0, '0', 2}, {"{2+}", 2, 2, 0, ' ', 4},   {"{0:10}", 0, 0, 0, '0', 4},
        {"{}", 0, 0, 0, ' ', 4},     {"{x}", 0, 1, 0, ' ', 4},    {"{0 4}", 0, 0, 4, ' ', 4},
        {"{31}", 31, 0, 0, ' ', 4},  {"{05}", 5, 0, 0, ' ', 4},   {"{0 123}", 0, 0, 12, ' ', 4},
    };
    for (const Case& c : cases) {
        ZFormatter f{ZString::FromNarrow(c.format)};
        // The count is the highest number plus one, not the number of placeholders: "{31}" alone
        // gives 32.
        EXPECT_EQ(f.ArgumentCount(), c.number + 1) << c.format;
        const ZFormatter::Slot& s = f.GetSlot(c.number);
        // Each format is nothing but its placeholder, which is removed from the text, so the slot
        // lies at the start.
        EXPECT_EQ(s.position, 0) << c.format;
        EXPECT_EQ(s.flags, c.flags) << c.format;
        EXPECT_EQ(s.width, c.width) << c.format;
        EXPECT_EQ(s.pad, c.pad) << c.format;
        EXPECT_EQ(s.precision, c.precision) << c.format;
    }
}

TEST(ZFormatter, IntegersAndSigns) {
    struct Case {
        const char* format;
        int64_t value;
        const char* text;
    };
    // The width counts digits without the sign, so -5 with width 4 becomes -0005, and it is a
    // minimum, so 12345 is not cut. Zero gets no plus. INT64_MIN has no positive counterpart in 64
    // bits, so a plain negation would overflow.
    const Case cases[] = {
        {"{0:04}", -5, "-0005"}, {"{+04}", 5, "+0005"}, {"{0x}", 255, "FF"},
        {"{0x}", -255, "-FF"},   {"{0 4}", 42, "  42"}, {"{0:02}", 12345, "12345"},
        {"{+}", 0, "0"},         {"{+}", -3, "-3"},     {"{0}", INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ZFormatter(ZString::FromNarrow(c.format)).AppendInteger(c.value).Text()), c.text)
            << c.format;

    EXPECT_EQ(S(ZFormat("{0+}{1+}", 0u, 7u)), "0+7");
    EXPECT_EQ(S(ZFormat("{+1}", 7)), "+7"); // a sign before the number leaves it at 0
    EXPECT_EQ(S(ZFormat("{0x}", UINT64_MAX)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(S(ZFormat("{0}{1}{2}", (int8_t)-1, (uint8_t)255, true)), "-12551");
}

TEST(ZFormatter, Doubles) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // Ties round to even: 2.5 gives 2 and 3.5 gives 4. The plus sign goes by the value before
    // rounding, so 0.001 shows as +0.00, but 1e-11 counts as zero and gets none. A tiny negative
    // value that rounds to zero loses its minus.
    const Case cases[] = {
        {"{0}", 3.14159265, "3.1416"},
        {"{+0.2} dB", 3, "+3.00 dB"},
        {"{+0.2} dB", -3, "-3.00 dB"},
        {"{+0.2}", 0.001, "+0.00"},
        {"{+0.2}", 0, "0.00"},
        {"{+0.2}", 1e-11, "0.00"},
        {"{0.0}", 2.5, "2"},
        {"{0.0}", 3.5, "4"},
        {"{0.3}", -0.0000001, "0.000"},
        {"{0.12}", 1.0 / 3.0, "0.333333333333"},
        {"{0.0}", 3000000000.0, "3000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ZFormatter(ZString::FromNarrow(c.format)).AppendDouble(c.value).Text()), c.text)
            << c.format;
    // 2.25 is exact in binary, so this is a true tie and goes to the even digit.
    EXPECT_EQ(S(ZFormat("{0.1}", 2.25f)), "2.2");
}

TEST(ZFormatter, PlaceholdersFillInFormatOrderWhateverTheirNumbers) {
    EXPECT_EQ(S(ZFormat("{1}{0}", "a", "b")), "ba");
    // The number picks the argument: {2} stands first, so the third argument, c, opens the text.
    EXPECT_EQ(S(ZFormat("{2}{0}{1}", "a", "b", "c")), "cab");
    EXPECT_EQ(S(ZFormat("<{1}|{0}>", "a", "b")), "<b|a>");
    EXPECT_EQ(S(ZFormat("{0}{0}", "a")), "a"); // only the later place receives it
    EXPECT_EQ(S(ZFormat("[{0}]-[{0}]", "a")), "[]-[a]");
    EXPECT_EQ(S(ZFormat("{0x}{0:04}", 255)), "00FF"); // flags of both places, width of the later
}

TEST(ZFormatter, MissingArgumentsLeaveNothing) {
    EXPECT_EQ(S(ZFormat("{0} and {1}", "x")), "x and ");
    EXPECT_EQ(S(ZFormat("{0} and {2}", "x", "never shown", "z")), "x and z"); // a gap in the numbers
    EXPECT_EQ(S(ZFormat("{0}", "x", "surplus")), "x");
    EXPECT_EQ(S(ZFormat("a{32}b{-1}c{100}d{0}", "x")), "abcdx"); // numbers outside the slots mark no place
    // Forty arguments also run past the highest slot, 31; only the first has a place and the rest
    // vanish.
    ZFormatter many("{0}");
    for (int i = 0; i < 40; ++i)
        many.AppendInteger(i);
    EXPECT_EQ(S(many.Text()), "0");
}

TEST(ZFormatter, EscapesAndCharacters) {
    EXPECT_EQ(S(ZFormat("}}{{")), "}{");
    // A single closing brace outside a placeholder is dropped, not copied.
    EXPECT_EQ(S(ZFormat("a}b")), "ab");
    EXPECT_EQ(S(ZFormat("end}")), "end");
    // The character 0 is written as a blank, so it cannot end the text early; 0x20AC comes out as
    // three UTF-8 bytes.
    EXPECT_EQ(S(ZFormat("{0}|{1}|{2}", (ZChar)0, 'q', (ZChar)0x20AC)), "\x20|q|\xE2\x82\xAC");
    ZString wideFormat = ZString::FromUTF8("\xC3\xA9{0}\xC3\xA9");
    EXPECT_EQ(S(ZFormat(wideFormat, std::string("\xE2\x82\xAC"))), "\xC3\xA9\xE2\x82\xAC\xC3\xA9");
}

TEST(ZFormatter, UnterminatedPlaceholderThrows) {
    // In "{{{" the first two braces are an escape and the third opens a placeholder that never
    // closes.
    for (const char* format : {"{0", "{0:02", "abc{", "{{{", "x{0.1"}) {
        try {
            ZFormatter f{ZString::FromNarrow(format)};
            FAIL() << format;
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage(), "Formatting string ends in an argument specification.") << format;
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
    }
}

TEST(ZFormatter, AdvanceArgumentAfterOwnInsertion) {
    // Code that writes an argument into the text itself tells the formatter how much it wrote.
    ZFormatter f("{0}: {1}\n");
    f.Append(ZString("Host"));
    // The slot has moved with the text: four characters of "Host" plus the colon and the blank
    // make 6.
    int32_t pos = f.GetSlot(f.NextArgument()).position;
    EXPECT_EQ(pos, 6);
    f.MutableText().Insert(pos, "example.org:80");
    // The 14 is the length of the text inserted by hand. The formatter cannot see that insertion,
    // so it needs the length to move later slots and go on to the next argument.
    f.AdvanceArgument(14);
    EXPECT_EQ(f.NextArgument(), 2);
    EXPECT_EQ(S(f.Text()), "Host: example.org:80\n");

    ZFormatter g("{0}{1}|{2}");
    g.MutableText().Insert(g.GetSlot(0).position, "ab");
    // Slots 0 and 1 both started at position 0. Moving the later ones by 2 puts c behind "ab" and
    // d behind the bar.
    g.AdvanceArgument(2);
    g.Append(ZString("c")).Append(ZString("d"));
    EXPECT_EQ(S(g.Text()), "abc|d");
}

TEST(ZFormatter, ExceptionTakesTheFinishedText) {
    // The formatter is a temporary, and the exception is built from its finished text together
    // with the code 257.
    ZException e(ZString(), ZFormatter("Could not delete file \"{0}\".").Arg("a.txt"), 257);
    EXPECT_EQ(S(e.GetMessage()), "Could not delete file \"a.txt\".");
    EXPECT_EQ(e.GetCode(), 257);
    ZException e2(ZFormatter("{0}").AppendInteger(3));
    EXPECT_EQ(S(e2.GetMessage()), "3");
    EXPECT_EQ(e2.GetCode(), 0);
}

TEST(HexDigitValue, DigitsAndInvalidCharacters) {
    const char digits[] = "0123456789ABCDEFabcdef";
    const int32_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    // Covers the 22 digits and leaves out the terminating zero, which is among the characters that
    // must throw below.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(HexDigitValue((ZChar)digits[i]), values[i]) << digits[i];
    // 0xFF10 is the full-width digit zero, a digit in Unicode but not one accepted here.
    for (ZChar bad : {(ZChar)'g', (ZChar)'G', (ZChar)' ', (ZChar)0, (ZChar)0xFF10}) {
        try {
            HexDigitValue(bad);
            FAIL() << (int)bad;
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage(), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

// Global because the hook is a plain function with no other place to leave its text.
ZString g_reported;
void Record(const ZString& text) {
    g_reported = text;
}

TEST(ZFormatter, CatchAllReportsSystemExceptionText) {
    ZUnknownExceptionHook old = SetUnknownExceptionHook(&Record);
    g_reported.Clear();
    // CatchAll returns false when the call throws, and the reported text is a fixed prefix plus
    // the given name; the exception's own "boom" does not appear.
    EXPECT_FALSE(CatchAll("ZFile::Move", [] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(S(g_reported), "SYSTEM EXCEPTION! ZFile::Move");
    g_reported.Clear();
    // A ZException also gives false but is not reported. The text was cleared before, so an empty
    // string proves that the hook stayed silent.
    EXPECT_FALSE(CatchAll("ZFile::Move", [] { throw ZException("dropped"); }));
    EXPECT_TRUE(g_reported.IsEmpty());
    SetUnknownExceptionHook(old);
}

} // namespace
