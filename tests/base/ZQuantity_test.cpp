/*
 * Fixes the exact texts for percentages, levels, frequencies, notes, panorama, phase and byte
 * sizes, and the reading of a typed frequency. Formatters that take a double share one signature,
 * so a single helper runs their tables. The rows sit mostly at borders, where the number of
 * decimals, the unit or the wording changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/ZQuantity.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

struct Case {
    double x;
    const char* text;
};

// Takes the formatter as a function pointer, so it suits any function that turns a double into a
// ZString. A failure prints the input value.
void Check(ZString (*format)(double), std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(format(c.x), Z(c.text)) << c.x;
}

TEST(Quantities, Percent) {
    // The size without the sign picks the decimals: two below 1%, one from 1% up. So 0.0099 gives
    // "0.99%" and 0.01 gives "1.0%".
    Check(FormatPercent, {{0.5, "50.0%"},
                          {0.005, "0.50%"},
                          {-0.25, "-25.0%"},
                          {0, "0.00%"},
                          {0.0099, "0.99%"},
                          {0.01, "1.0%"},
                          {-0.001, "-0.10%"},
                          {1e-9, "0.00%"}});
}

TEST(Quantities, Decibels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The value is 20 * log10(x), with two decimals below 10 dB in size and one above. Zero,
    // negative numbers and NaN have no usable logarithm and read as silence, while 1e-10 is still
    // shown as -200.0 dB.
    Check(FormatDecibels, {{1, "0.00 dB"},
                           {0.5, "-6.02 dB"},
                           {0.01, "-40.0 dB"},
                           {4, "12.0 dB"},
                           {0, "silence"},
                           {-1, "silence"},
                           {nan, "silence"},
                           {1e-10, "-200.0 dB"},
                           {2, "6.02 dB"}});
}

TEST(Quantities, SquaredDecibels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The input is a root that is squared first, which doubles the decibels: 0.5 gives -12.0
    // instead of -6.02. It also makes the sign irrelevant and brings silence sooner, as 1e-6
    // becomes 1e-12.
    Check(FormatSquaredDecibels, {{1, "0.00 dB"},
                                  {0.5, "-12.0 dB"},
                                  {-0.5, "-12.0 dB"}, // the square of a negative root
                                  {0.1, "-40.0 dB"},
                                  {2, "12.0 dB"},
                                  {0, "silence"},
                                  {1e-6, "silence"},
                                  {nan, "silence"}});
}

TEST(Quantities, Frequency) {
    // Decimals shrink as the value grows, from four below 1 Hz to none from 1000 Hz, and kHz
    // starts at 10000. They are chosen before rounding, so 999.96 keeps one decimal and reads
    // "1000.0 Hz". A value closer to a border than a tiny tolerance counts as having reached it:
    // 9.99999999995 is written with the two decimals of 10.
    Check(FormatFrequency, {{0.5, "0.5000 Hz"},
                            {440, "440.0 Hz"},
                            {1234.5, "1234 Hz"}, // the tie goes to the even neighbour
                            {1235.5, "1236 Hz"},
                            {12345, "12.3 kHz"},
                            {0, "0 Hz"},
                            {999.96, "1000.0 Hz"},
                            {10000, "10.0 kHz"},
                            {-440, "-440.0 Hz"},
                            {5, "5.000 Hz"},
                            {50, "50.00 Hz"},
                            {9.99999999995, "10.00 Hz"},
                            {9.9e-6, "0 Hz"},
                            {9999.99999999995, "10.0 kHz"}});
}

TEST(Quantities, ParseFrequency) {
    struct P {
        const char* text;
        double hz;
    };
    // Comma and point both work as the decimal sign, and "kHz" in any case multiplies by 1000.
    // Text without a number gives 0.
    for (const P& p : {P{"12.3 kHz", 12300}, P{"12,3KHZ", 12300}, P{"440 Hz", 440}, P{"", 0}, P{"abc", 0},
                       P{"1khz", 1000}, P{" 50", 50}})
        EXPECT_DOUBLE_EQ(ParseFrequency(Z(p.text)), p.hz) << p.text;
}

TEST(Quantities, NoteName) {
    // Names the nearest semitone, with A4 at 440 Hz, and the distance to it: 1200 * log2(450 /
    // 440) is about 38.9, shown as +39 cents. Octave numbers change at C and can be negative.
    // Zero, negative and extremely small frequencies give an empty text.
    Check(FormatNoteName, {{440, "A4 (0 cents)"},
                           {261.63, "C4 (0 cents)"},
                           {450, "A4 (+39 cents)"},
                           {430, "A4 (-40 cents)"},
                           {0, ""},
                           {-10, ""},
                           {1e-31, ""},
                           {27.5, "A0 (0 cents)"},
                           {466.16, "A#4 (0 cents)"},
                           {8.1758, "C-1 (0 cents)"}});
}

TEST(Quantities, PanoramaAndPhase) {
    // The centre has a tiny tolerance. 0.001 lies outside it, so it names a side although the
    // percentage rounds to 0.
    Check(FormatPanorama, {{0, "center"},
                           {5e-11, "center"},
                           {0.5, "50% right"},
                           {-1, "100% left"},
                           {0.001, "0% right"},
                           {-0.004, "0% left"},
                           {0.125, "12% right"}});
    Check(FormatPhase,
          {{0, "0° (0%)"}, {0.25, "90° (25.0%)"}, {-0.5, "-180° (-50.0%)"}, {1, "360° (100.0%)"}});
    // Makes sure that the degree sign is one character right after "90", not two UTF-8 bytes.
    EXPECT_EQ(FormatPhase(0.25).CharAt(2), 0xB0);
}

TEST(Quantities, ByteSize) {
    struct B {
        int64_t n;
        const char* text;
    };
    // A unit is left once the value reaches 2048 of it, and fractions are cut off: 2097151 bytes
    // are just under 2048 kB and show as 2047 kB. Negative sizes stay in bytes.
    for (const B& b : {B{2047, "2047 B"}, B{2048, "2 kB"}, B{2097151, "2047 kB"}, B{2097152, "2 MB"},
                       B{2147483647, "2047 MB"}, B{3221225472LL, "3 GB"}, B{0, "0 B"}, B{-5000, "-5000 B"}})
        EXPECT_EQ(FormatByteSize(b.n), Z(b.text)) << b.n;
}

} // namespace
