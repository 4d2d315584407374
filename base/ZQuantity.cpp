/*
 * Turns quantities into short display texts, and reads a frequency text back into a number.
 * Several formatters choose their decimals by the size of the value. Tests written in negated form
 * send NaN to the fallback text. Where a whole number is shown, RoundSaturated keeps it
 * independent of the rounding mode and within int32_t.
 */
#include "base/ZQuantity.h"

#include <cmath>

#include "base/ZFormatter.h"

namespace {

// To the nearest integer, ties to even, whatever the rounding mode: the IEEE
// remainder always rounds its quotient half to even.
int32_t RoundSaturated(double v) {
    double r = v - std::remainder(v, 1.0);
    // The limits are tested before the cast, which is undefined outside int32_t; NaN fails the
    // first test and gives INT32_MIN.
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (!(r < 2147483647.0)) return INT32_MAX;
    return (int32_t)r;
}

} // namespace

ZString FormatPercent(double x) {
    // 0.005 prints "0.50%", 0.01 prints "1.0%".
    return ZFormat(std::fabs(x) >= 0.01 ? ZString("{0.1}%") : ZString("{0.2}%"), x * 100);
}

ZString FormatDecibels(double x) {
    // The cut lies at -200 dB; zero, negative gains and NaN land here too.
    if (!(x >= 1e-10)) return ZString("silence");
    // The factor is 20 / ln 10: a gain of 0.5 gives -0.6931 * 8.6859 = -6.02.
    double d = std::log(x) * 8.685889638065037;
    return ZFormat(std::fabs(d) >= 10 ? ZString("{0.1} dB") : ZString("{0.2} dB"), d);
}

ZString FormatSquaredDecibels(double x) {
    return FormatDecibels(x * x);
}

ZString FormatFrequency(double x) {
    double m = std::fabs(x);
    if (!(m >= 9.9999e-6)) return ZString("0 Hz");
    if (m < 0.9999999999) return ZFormat("{0.4} Hz", x);
    if (m < 9.9999999999) return ZFormat("{0.3} Hz", x);
    if (m < 99.9999999999) return ZFormat("{0.2} Hz", x);
    if (m < 999.9999999999) return ZFormat("{0.1} Hz", x);
    if (m < 9999.9999999999) return ZFormat("{0} Hz", RoundSaturated(x));
    return ZFormat("{0.1} kHz", x / 1000);
}

double ParseFrequency(const ZString& text) {
    double value = text.ToDouble();
    if (text.FindNoCase("kHz") >= 0) value *= 1000;
    return value;
}

ZString FormatNoteName(double x) {
    static const char* const kNotes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (!(x > 0) || !std::isfinite(x)) return ZString();
    // The factor is 12 / ln 2, so one unit is a semitone. 440 Hz is 1269 = 105 * 12 + 9: note A,
    // octave 105 - 101 = 4. 450 Hz gives 1269.39, hence "+39".
    double a = std::log(x * (1.0 / 440)) * 17.31234049066756 + 1269;
    int32_t b = RoundSaturated(a);
    // A negative number would index before kNotes.
    if (b < 0) return ZString();
    int32_t cents = RoundSaturated((a - b) * 100);
    return ZFormat("{0}{1} ({2+} cents)", kNotes[b % 12], ZString::FromSignedInteger(b / 12 - 101), cents);
}

ZString FormatPanorama(double x) {
    if (std::fabs(x) < 1e-10) return ZString("center");
    if (x >= 0) return ZFormat("{0}% right", RoundSaturated(x * 100));
    return ZFormat("{0}% left", RoundSaturated(-x * 100));
}

ZString FormatPhase(double x) {
    static constexpr char kDegree[] = "\xB0"; // one byte: the character U+00B0
    if (std::fabs(x) < 1e-10) return ZFormat("0{0} (0%)", ZString(kDegree));
    return ZFormat("{0}{1} ({2.1}%)", RoundSaturated(360 * x), ZString(kDegree), x * 100);
}

ZString FormatByteSize(int64_t n) {
    // Bytes, kB and MB each run up to 2047 before the next unit starts.
    if (n < 2048) return ZFormat("{0} B", n);
    if (n <= 0x1FFFFF) return ZFormat("{0} kB", n / 1024);
    if (n <= 0x7FFFFFFF) return ZFormat("{0} MB", n / 1048576);
    return ZFormat("{0} GB", n / 1073741824);
}
