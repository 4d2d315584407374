#pragma once
// Floating values in the units of sound, or mapped to the position along a
// curve. Each replaces a few operations of its base; all else is the base's.
//
//   ZUnitValue            (base)         shown in a unit, typed as a number of it
//   ZSignalShapeValue     "signalgeneratorshape"  shape mix 0..15 on a 0.01 grid
//   ZPercentValue         "percents"     typed in percent
//   ZPhaseValue           (settings)     a fraction of a turn, typed in degrees
//   ZVolumeValue          "volume"       linear gain, shown and typed in dB
//   ZPanoramaValue        "panorama"     -1..1, typed in percent
//   ZPitchValue           "pitch"        semitones, "0" at zero
//   ZTimeValue            "timems"       seconds, shown and typed in ms
//   ZCurvedTimeValue      (editors)      a time whose position is the 4th root
//   ZLogFrequencyValue    "frequencylog" log10 of hertz
//   ZLinearFrequencyValue "frequencylinear"  hertz, linear position
//   ZFrequencyValue       "frequency"    hertz, logarithmic position
//   ZSquareLawValue       (analysis)     a value whose position is the square root,
//                                        stepped along the position

#include "values/ZDoubleValue.h"

class ZSignalShapeValue : public ZStepDoubleValue {
public:
    explicit ZSignalShapeValue(const ZValueRef<double>& ref, double min = 0.0, double max = 15.0)
        : ZStepDoubleValue(ref, 0.01, min, max) {}

    // The signal generator's name of the mix, or the number until it is installed.
    ZString FormatValue() const override { return FormatShape(Get()); }
    ZString NormalizedToText(double position) const override { return FormatShape(position * 15); }

private:
    ZString FormatShape(double shape) const;
};

// A double shown in a unit of its own and typed as a plain number of that
// unit ("number" is ZString::ToDouble of the whole typed text).
class ZUnitValue : public ZDoubleValue {
public:
    using ZDoubleValue::ZDoubleValue;

    ZString FormatValue() const override { return FormatUnit(Get()); }
    bool SetFromText(const ZString& text) override { return Set(TypedToValue(text.ToDouble())); }
    ZString NormalizedToText(double position) const override { return FormatUnit(PositionToValue(position)); }
    double TextToNormalized(const ZString& text) const override {
        return ValueToPosition(TypedToValue(text.ToDouble()));
    }

protected:
    virtual ZString FormatUnit(double value) const = 0;
    virtual double TypedToValue(double number) const = 0;
};

class ZPercentValue : public ZUnitValue {
public:
    explicit ZPercentValue(const ZValueRef<double>& ref, double min = 0.0, double max = 1.0)
        : ZUnitValue(ref, min, max) {}

protected:
    ZString FormatUnit(double value) const override;
    double TypedToValue(double percent) const override { return percent * 0.01; }
};

// Typed in degrees.
class ZPhaseValue : public ZUnitValue {
public:
    explicit ZPhaseValue(const ZValueRef<double>& ref, double min = 0.0, double max = 1.0)
        : ZUnitValue(ref, min, max) {}

    double TextToNormalized(const ZString& text) const override {
        return ValueToPosition(text.ToDouble() / 360);
    }

protected:
    ZString FormatUnit(double value) const override;
    double TypedToValue(double degrees) const override { return degrees * 0.002777777777777778; }
};

// A linear gain shown and typed in decibels.
class ZVolumeValue : public ZUnitValue {
public:
    explicit ZVolumeValue(const ZValueRef<double>& ref, double min = 0.0, double max = 1.0)
        : ZUnitValue(ref, min, max) {}

protected:
    ZString FormatUnit(double value) const override;
    double TypedToValue(double decibels) const override;
};

class ZPanoramaValue : public ZUnitValue {
public:
    explicit ZPanoramaValue(const ZValueRef<double>& ref, double min = -1.0, double max = 1.0)
        : ZUnitValue(ref, min, max) {
        origin = 0.5;
    }

    // At float precision, so that positions near the centre read "center".
    ZString NormalizedToText(double position) const override {
        return FormatUnit((float)PositionToValue(position));
    }

protected:
    ZString FormatUnit(double value) const override;
    double TypedToValue(double percent) const override { return percent * 0.01; }
};

class ZPitchValue : public ZDoubleValue {
public:
    explicit ZPitchValue(const ZValueRef<double>& ref, double min = -12.0, double max = 12.0)
        : ZDoubleValue(ref, min, max) {
        format = "{0;+.02}";
        origin = 0.5;
    }

    ZString FormatValue() const override { return FormatPitch(Get()); }
    ZString NormalizedToText(double position) const override {
        return FormatPitch(PositionToValue(position));
    }

private:
    ZString FormatPitch(double semitones) const;
};

// Seconds, shown and typed in milliseconds.
class ZTimeValue : public ZUnitValue {
public:
    explicit ZTimeValue(const ZValueRef<double>& ref, double min = 0.0, double max = 1.0)
        : ZUnitValue(ref, min, max) {}

    void AttachEntryExtras(ZValueEntryDialog* dialog) override;
    bool SetFromTapInterval(double seconds) override;

protected:
    ZString FormatUnit(double value) const override;
    double TypedToValue(double milliseconds) const override { return milliseconds * 0.001; }
};

class ZCurvedTimeValue : public ZTimeValue {
public:
    using ZTimeValue::ZTimeValue;

    // 0.00025 of the position per quarter step.
    bool Nudge(int32_t delta) override;
    double LinearToPosition(double fraction) const override;
    double PositionToLinear(double position) const override;
    void PositionsToLinearD(double* values, int32_t count) const override;
    void PositionsToLinearF(float* values, int32_t count) const override;
};

class ZLogFrequencyValue : public ZDoubleValue {
public:
    static constexpr double kLog10Of20 = 1.3010299956639813;
    static constexpr double kLog10Of20000 = 4.301029995663981;
    static constexpr double kLog10Of440 = 2.6434526764861874;

    explicit ZLogFrequencyValue(const ZValueRef<double>& ref, double min = kLog10Of20,
                                double max = kLog10Of20000)
        : ZDoubleValue(ref, min, max) {}

    ZString FormatValue() const override;
    bool SetFromText(const ZString& text) override;
    void AttachEntryExtras(ZValueEntryDialog* dialog) override;
    bool SetFromTapInterval(double seconds) override;
    ZString NormalizedToText(double position) const override;
    double TextToNormalized(const ZString& text) const override;
};

class ZLinearFrequencyValue : public ZFineDoubleValue {
public:
    explicit ZLinearFrequencyValue(const ZValueRef<double>& ref, double min = 20.0, double max = 20000.0);

    ZString FormatValue() const override;
    bool SetFromText(const ZString& text) override;
    void AttachEntryExtras(ZValueEntryDialog* dialog) override;
    bool SetFromTapInterval(double seconds) override;
    ZString NormalizedToText(double position) const override;
    double TextToNormalized(const ZString& text) const override;
};

// Positions on a logarithmic scale from min to max.
class ZFrequencyValue : public ZLinearFrequencyValue {
public:
    explicit ZFrequencyValue(const ZValueRef<double>& ref, double min = 20.0, double max = 20000.0);

    // Values above max give positions above 1.
    double ValueToPosition(double value) const override;
    void OnRangeChanged() override;
    double PositionToValue(double position) const override;
    void PositionsToValuesD(double* values, int32_t count) const override;
    void PositionsToValuesF(float* values, int32_t count) const override;

    double lnMin = 0.0;
    double lnMax = 0.0;

private:
    void SetLogRange();
};

// Steps move the position by 0.00025 each, as a fine value's do: the
// value's own step is a fixed share of the range, which near the bottom of
// a square law would be many positions wide.
class ZSquareLawValue : public ZFineDoubleValue {
public:
    using ZFineDoubleValue::ZFineDoubleValue;

    double LinearToPosition(double fraction) const override;
    double PositionToLinear(double position) const override { return position * position; }
    void PositionsToLinearD(double* values, int32_t count) const override;
    void PositionsToLinearF(float* values, int32_t count) const override;
};
