/*
 * Converts stored numbers to text in their unit, and typed text, tap intervals and control
 * positions back to stored numbers. Typed text and taps end in the base's Set, which clamps to the
 * range. The curved time and square law values only bend the base's mapping, through
 * LinearToPosition, PositionToLinear and their array forms. ZFrequencyValue replaces the whole
 * mapping and works from cached logarithms, which OnRangeChanged has to refresh whenever min or
 * max changes.
 */
#include "values/ZUnitValues.h"

#include <cmath>

#include "base/ZDateTime.h"
#include "base/ZQuantity.h"
#include "dsp/ZPowers.h"
#include "platform/perf/VectorOps.h"
#include "values/ZValueServices.h"

namespace {

// 10^(dB / 20) as e^(dB ln10 / 20).
constexpr double kDecibelToLn = 0.11512925464970228;

// The note-to-frequency panel serves ranges that reach into the audible band.
void AddNotePanel(ZValueEntryDialog* dialog, double minHertz, double maxHertz) {
    // Both tests are strict, so a range that merely touches a limit, such as 20000 to 30000, gets
    // no panel.
    if (maxHertz > 20 && minHertz < 20000)
        GetValueEntryExtras().AddNoteToFrequencyPanel(dialog, minHertz, maxHertz);
}

} // namespace

ZString ZSignalShapeValue::FormatShape(double shape) const {
    if (ZShapeMixFormatter formatter = GetShapeMixFormatter()) return formatter(shape);
    return FormatNumber(shape);
}

ZString ZPercentValue::FormatUnit(double value) const {
    return FormatPercent(value);
}

ZString ZPhaseValue::FormatUnit(double value) const {
    return FormatPhase(value);
}

ZString ZVolumeValue::FormatUnit(double value) const {
    return FormatDecibels(value);
}
double ZVolumeValue::TypedToValue(double decibels) const {
    // 20 dB gives e^2.302585, a gain of 10; 0 dB gives 1.
    return std::exp(decibels * kDecibelToLn);
}

ZString ZPanoramaValue::FormatUnit(double value) const {
    return FormatPanorama(value);
}

ZString ZPitchValue::FormatPitch(double semitones) const {
    if (std::fabs(semitones) < 1e-10) return ZString("0");
    return FormatNumber(semitones);
}

ZString ZTimeValue::FormatUnit(double value) const {
    return FormatMilliseconds(value);
}
void ZTimeValue::AttachEntryExtras(ZValueEntryDialog* dialog) {
    GetValueEntryExtras().AddTempoSyncPanel(dialog);
}
bool ZTimeValue::SetFromTapInterval(double seconds) {
    Set(seconds);
    // True means the interval was accepted, even when the stored time did not change.
    return true;
}

// --- Curved time ---

bool ZCurvedTimeValue::Nudge(int32_t delta) {
    // Stepping the position rather than the seconds makes steps finer near min: 4000 nudges cross
    // the whole range.
    double p = GetPosition() + delta * 0.00025;
    if (p > 1.0) p = 1.0;
    if (p < 0.0) p = 0.0;
    return SetPosition(p);
}
double ZCurvedTimeValue::LinearToPosition(double fraction) const {
    // A sixteenth of the range sits at position 0.5, and PositionToLinear takes it back: 0.5^4 =
    // 0.0625.
    return std::pow(fraction, 0.25);
}
double ZCurvedTimeValue::PositionToLinear(double position) const {
    // The same products as the array kernel.
    const double square = position * position;
    return square * square;
}
void ZCurvedTimeValue::PositionsToLinearD(double* values, int32_t count) const {
    PowerOf4D(values, values, count);
}
void ZCurvedTimeValue::PositionsToLinearF(float* values, int32_t count) const {
    PowerOf4F(values, values, count);
}

// --- Logarithmic frequency (log10 of hertz) ---

ZString ZLogFrequencyValue::FormatValue() const {
    return FormatFrequency(std::pow(10.0, Get()));
}
bool ZLogFrequencyValue::SetFromText(const ZString& text) {
    const double hertz = ParseFrequency(text);
    // Written as a negation so that NaN is refused along with zero and negatives, which have no
    // logarithm. False therefore means either refused or unchanged.
    if (!(hertz > 0)) return false;
    return Set(std::log10(hertz));
}
void ZLogFrequencyValue::AttachEntryExtras(ZValueEntryDialog* dialog) {
    // min and max are stored as log10, while the panel takes hertz.
    AddNotePanel(dialog, std::pow(10.0, min), std::pow(10.0, max));
}
bool ZLogFrequencyValue::SetFromTapInterval(double seconds) {
    if (!(seconds > 1e-10)) return false;
    Set(std::log10(1.0 / seconds));
    return true;
}
ZString ZLogFrequencyValue::NormalizedToText(double position) const {
    return FormatFrequency(std::pow(10.0, PositionToValue(position)));
}
double ZLogFrequencyValue::TextToNormalized(const ZString& text) const {
    const double hertz = ParseFrequency(text);
    return hertz > 0 ? ValueToPosition(std::log10(hertz)) : 0.0;
}

// --- Linear frequency ---

ZLinearFrequencyValue::ZLinearFrequencyValue(const ZValueRef<double>& given, double newMin, double newMax)
    : ZFineDoubleValue(given, newMin, newMax) {
    // The default range of 20 to 20000 gives 199.8 and keeps steps of 1 and 100; a range of 0 to
    // 50 gives 0.5, so the steps become 0.5 and 5.
    const double percent = 0.01 * (max - min);
    step = 1.0;
    bigStep = 100.0;
    if (percent < 1.0) {
        step = percent;
        bigStep = 10 * percent;
    }
}

ZString ZLinearFrequencyValue::FormatValue() const {
    return FormatFrequency(Get());
}
bool ZLinearFrequencyValue::SetFromText(const ZString& text) {
    return Set(ParseFrequency(text));
}
void ZLinearFrequencyValue::AttachEntryExtras(ZValueEntryDialog* dialog) {
    AddNotePanel(dialog, min, max);
}
bool ZLinearFrequencyValue::SetFromTapInterval(double seconds) {
    if (!(seconds > 1e-10)) return false;
    // A tap every 0.5 s is 2 Hz, which the clamp raises to 20 in the default range.
    Set(1.0 / seconds);
    return true;
}
ZString ZLinearFrequencyValue::NormalizedToText(double position) const {
    return FormatFrequency(PositionToValue(position));
}
double ZLinearFrequencyValue::TextToNormalized(const ZString& text) const {
    return ValueToPosition(ParseFrequency(text));
}

// --- Frequency on a logarithmic position ---

namespace {
// A range that starts at 0 or below would give ln(0): the scale starts at
// 1e-10 Hz instead.
double SafeLog(double hertz) {
    return std::log(hertz > 1e-10 ? hertz : 1e-10);
}
} // namespace

ZFrequencyValue::ZFrequencyValue(const ZValueRef<double>& given, double newMin, double newMax)
    : ZLinearFrequencyValue(given, newMin, newMax) {
    // While the base constructors run, virtual calls do not reach this class's override, so the
    // logarithms must be filled in here.
    OnRangeChanged();
}

void ZFrequencyValue::SetLogRange() {
    lnMin = SafeLog(min);
    lnMax = SafeLog(max);
}

void ZFrequencyValue::OnRangeChanged() {
    // The base goes first; the logarithms are then taken from the range it leaves.
    ZLinearFrequencyValue::OnRangeChanged();
    SetLogRange();
}

double ZFrequencyValue::ValueToPosition(double value) const {
    const double span = lnMax - lnMin;
    // An empty or reversed range would otherwise divide by zero or flip the scale.
    if (!(span > 0)) return 0.0;
    // Below min (or NaN) counts as min.
    return (SafeLog(value > min ? value : min) - lnMin) / span;
}

double ZFrequencyValue::PositionToValue(double position) const {
    // The middle of 20 to 20000 Hz is their geometric mean, about 632 Hz.
    return std::exp(lnMin + (lnMax - lnMin) * position);
}

void ZFrequencyValue::PositionsToValuesD(double* values, int32_t count) const {
    PositionsToLinearD(values, count);
    // Same formula as PositionToValue, in two passes: scale and shift into logarithms, then
    // exponentiate. The two must stay in step.
    MulAddScalarD(values, values, count, lnMax - lnMin, lnMin);
    platform::VectorExpD(values, values, count);
}

void ZFrequencyValue::PositionsToValuesF(float* values, int32_t count) const {
    PositionsToLinearF(values, count);
    // The span is subtracted in double and only then narrowed, which loses less precision.
    MulAddScalarF(values, values, count, (float)(lnMax - lnMin), (float)lnMin);
    platform::VectorExpF(values, values, count);
}

// --- Square law ---

double ZSquareLawValue::LinearToPosition(double fraction) const {
    // A negative or NaN fraction becomes 0 instead of giving a NaN position; 0.25 gives 0.5.
    return std::sqrt(fraction > 0 ? fraction : 0.0);
}
void ZSquareLawValue::PositionsToLinearD(double* values, int32_t count) const {
    // Array form of PositionToLinear, so both must keep the same curve.
    platform::VectorSquareInPlaceD(values, count);
}
void ZSquareLawValue::PositionsToLinearF(float* values, int32_t count) const {
    platform::VectorSquareInPlaceF(values, count);
}
