#pragma once
// Quantities of audio parameters as the short texts of value fields, knobs,
// axes and status lines. Decimals print as the formatter prints them ('.' as
// decimal point); rounded values go to the nearest integer, ties to even.

#include <cstdint>

#include "base/ZString.h"

// "50.0%", "0.50%"
ZString FormatPercent(double fraction);
// A linear gain in decibels: "-6.02 dB", "-40.0 dB", or "silence".
ZString FormatDecibels(double gain);
// FormatDecibels of the square: for a value kept as the root of its gain.
ZString FormatSquaredDecibels(double gain);
// "0.5000 Hz", "440.0 Hz", "1234 Hz", "12.3 kHz"
ZString FormatFrequency(double hertz);
// The number at the start of the text, times 1000 when it says "kHz"
// anywhere (any case); ',' counts as the decimal point.
double ParseFrequency(const ZString& text);
// The nearest note with its octave and cents: "A4 (+39 cents)"; empty for 0.
ZString FormatNoteName(double hertz);
// "center", "50% right", "100% left"
ZString FormatPanorama(double position);
// A fraction of a cycle as degrees and percent: "90° (25.0%)".
ZString FormatPhase(double fraction);
// Units of 1024, truncated: "2047 B", "2 kB", "2 MB", "3 GB".
ZString FormatByteSize(int64_t bytes);
