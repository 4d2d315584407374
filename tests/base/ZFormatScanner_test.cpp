/*
 * Checks a scanner that matches a text against a format with numbered placeholders and hands the
 * pieces to typed Read calls. The constructor does all the cutting and files each piece under its
 * placeholder number. The Read calls then take the pieces in number order through nextField, so a
 * chain of reads shares one position and one failure can end the rest of it.
 */
#include <gtest/gtest.h>

#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// Joins the field texts with "|" and adds "#" and fieldsFound, as in "09|05#2". The two counts are
// independent: "{0},{0}" over "1,2" gives "2#2", one field in the table but two placeholders
// matched.
std::string FieldsOf(const ZFormatScanner& s) {
    std::string out;
    for (int32_t i = 0; i < s.fieldCount; ++i)
        out += (i ? "|" : "") + s.fields[i].text.ToStdString();
    return out + "#" + std::to_string(s.fieldsFound);
}

TEST(ZFormatScanner, CutsTextIntoFields) {
    struct Case {
        const char* format;
        const char* text;
        const char* fields;
    };
    const Case cases[] = {
        {"{0:02}:{1:02}:{2:02}.{3}", "09:05:07.250000", "09|05|07|250000#4"},
        {"{0:02}:{1:02}:{2:02}.{3}", "09:05", "09|05#2"}, // only placeholders reached count
        {"{0},{1}", "120,45", "120|45#2"},
        {"{0},{1}", "120;45", "120;45#1"},
        {"{1}-{0}", "a-b", "b|a#2"},
        {"{0} {1}", "a   \t b c", "a|b#2"}, // a blank matches a run of white space
        {"{0}", "ab cd", "ab#1"},           // the last field stops at white space
        {"{0} ", "ab  ", "ab#1"},
        {"{{{0}}}", "{x}", "x#1"},
        {"{{{0}", "x", "#0"}, // '{' required
        {"{0}", "", "#0"},
        {"a{0}", "b1", "#0"}, // literal mismatch ends the scan
        {"A{0}", "a1", "#0"}, // case matters
        {"{0x;02}/{1+}", "ff/+3", "ff|+3#2"},
        {"{0},{0}", "1,2", "2#2"},  // a later placeholder replaces the text
        {"{0}|{1}", "|x", "|x#2"},  // an empty field
        {"{40}-{0}", "a-b", "b#1"}, // numbers beyond the table fill nothing
    };
    for (const Case& c : cases) {
        ZFormatScanner s(N(c.format), N(c.text));
        EXPECT_EQ(FieldsOf(s), c.fields) << c.format << " over " << c.text;
    }
    // FieldsOf shows texts and counts only, so the flag set by the x option is checked separately.
    ZFormatScanner hex("{0x;02}", N("ff"));
    EXPECT_EQ(hex.fields[0].flags, ZFormatScanner::kHex);
}

TEST(ZFormatScanner, ReadsInArgumentOrder) {
    ZFormatScanner s(N("{0:02}:{1:02}:{2:02}.{3}"), N("09:05:07.250000"));
    uint8_t h = 0, m = 0, sec = 0;
    int32_t us = 0;
    s.ReadInt8(h).ReadInt8(m).ReadInt8(sec).ReadInt(us);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(sec, 7);
    EXPECT_EQ(us, 250000);
    EXPECT_EQ(s.nextField, 4);

    ZFormatScanner partial(N("{0:02}:{1:02}:{2:02}.{3}"), N("09:05"));
    int32_t a = -1, b = -1, c = 77, d = 88;
    partial.ReadInt(a).ReadInt(b).ReadInt(c).ReadInt(d);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 77); // missing fields leave outputs unchanged
    EXPECT_EQ(d, 88);

    ZFormatScanner reversed(N("{1}-{0}"), N("3-4"));
    int64_t first = 0, second = 0;
    // Reads go by number, not by place in the format: {0} stands last and took the 4, so it is
    // read first.
    reversed.ReadInt64(first).ReadInt64(second);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 3);

    int32_t hex = 0;
    // Reading stops at Z, which is no hex digit, leaving 1a, or 26.
    ZFormatScanner("{0x}", N("1aZ")).ReadInt(hex);
    EXPECT_EQ(hex, 0x1A);

    int32_t semicolon = 0;
    // The format's comma never matches, so field 0 holds all of "120;45"; the integer read stops
    // at the semicolon.
    ZFormatScanner("{0},{1}", N("120;45")).ReadInt(semicolon);
    EXPECT_EQ(semicolon, 120);
}

TEST(ZFormatScanner, IntegerWithoutDigitsEndsReading) {
    ZFormatScanner s(N("{0} {1} {2}"), N("x 2 3"));
    int32_t a = 5, b = 6, c = 7;
    s.ReadInt(a).ReadInt(b).ReadInt(c);
    EXPECT_EQ(a, 0); // written as 0
    EXPECT_EQ(b, 6); // later reads are no-ops
    EXPECT_EQ(c, 7);
    // Three fields were cut at first; the failed read dropped the count to 0, and the reads after
    // it changed nothing.
    EXPECT_EQ(s.fieldsFound, 0);

    ZFormatScanner wide(N("{0} {1}"), N("x 2"));
    int64_t w0 = 5, w1 = 6;
    wide.ReadInt64(w0).ReadInt64(w1); // 64-bit reads do not check
    EXPECT_EQ(w0, 0);
    EXPECT_EQ(w1, 2);

    ZFormatScanner minus(N("{0}"), N("-"));
    int32_t m = 9;
    minus.ReadInt(m);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(minus.nextField, 1); // a lone '-' was used
}

TEST(ZFormatScanner, TruncatesToOutputWidth) {
    // The values are cut to the low bits of the output: 300 - 256 = 44, 70000 - 65536 = 4464, and
    // -1 fills all 32 bits.
    ZFormatScanner s(N("{0} {1} {2}"), N("300 70000 -1"));
    int8_t a = 0;
    int16_t b = 0;
    uint32_t c = 0;
    s.ReadInt8(a).ReadInt16(b).ReadInt(c);
    EXPECT_EQ(a, (int8_t)300);
    EXPECT_EQ(b, (int16_t)70000);
    EXPECT_EQ(c, 0xFFFFFFFFu);
}

TEST(ZFormatScanner, ReadsDoublesWithCommaOrPoint) {
    // Fields are separated by semicolons here, which leaves the comma free to be a decimal mark.
    ZFormatScanner s(N("{0};{1};{2}"), N("2,5;-1.25;abc"));
    double a = 0, c = 9;
    float b = 0;
    s.ReadDouble(a).ReadFloat(b).ReadDouble(c);
    EXPECT_DOUBLE_EQ(a, 2.5);
    EXPECT_FLOAT_EQ(b, -1.25f);
    // Text without a number overwrites the 9 with 0; the read after it finds no field left and
    // leaves its output alone.
    EXPECT_DOUBLE_EQ(c, 0);
    double untouched = 3;
    s.ReadDouble(untouched);
    EXPECT_DOUBLE_EQ(untouched, 3);
}

TEST(ZFormatScanner, EscapesAndEndOfFormat) {
    // The field stops at the format's next character, here the escaping '}'.
    EXPECT_EQ(FieldsOf(ZFormatScanner(N("{0}}}x"), N("a}x"))), "a#1");
    // The doubled brace is a literal that has to match the text's own brace before the field
    // begins.
    EXPECT_EQ(FieldsOf(ZFormatScanner(N("}}{0}"), N("}7"))), "7#1");
    EXPECT_EQ(FieldsOf(ZFormatScanner(N("{0}}"), N("ab"))), "ab#1"); // a lone '}' at the end ends the scan
}

TEST(ZFormatScanner, UnclosedPlaceholderThrowsOnlyWhenReached) {
    // Caught by hand because message, code and context are inspected, not just the type.
    try {
        ZFormatScanner s(N("{0"), N("12"));
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Formatting string ends in an argument specification.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
    // Field 0 and the colon match, so the scan arrives at the open placeholder with text still
    // left, and throws.
    EXPECT_THROW(ZFormatScanner(N("{0}:{1:02"), N("1:2")), ZException);
    EXPECT_NO_THROW(ZFormatScanner(N("{0}:{1:02"), N("1"))); // the text ended before it
    EXPECT_NO_THROW(ZFormatScanner(N("{0"), N("")));
}

} // namespace
