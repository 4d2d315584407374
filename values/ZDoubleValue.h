#pragma once
// Floating values: ZDoubleValue (layout "double"), ZFloatValue ("float"),
// ZStepDoubleValue ("stepdouble": every value on a fixed grid) and
// ZFineDoubleValue (nudged by a fixed fraction of the position). The values
// with units (values/ZUnitValues.h) build on these.

#include <cstdint>

#include "values/ZNumericValue.h"

template <class T> class ZFloatingValueT : public ZNumericValue<T> {
public:
    using Base = ZNumericValue<T>;

    ZFloatingValueT(const ZValueRef<T>& ref, T min, T max);

    ZString ToStoredText() const override;
    void FromStoredText(const ZString& text) override;
    bool IsDefault() const override;

    const ZCharSet* GetInputFilter() const override { return &NumberCharacters; }
    ZString FormatValue() const override { return FormatNumber(this->Get()); }
    bool SetFromText(const ZString& text) override;
    void Clamp() override;
    bool Step(int32_t count, int32_t level) override;
    bool Nudge(int32_t delta) override;
    ZString NormalizedToText(double position) const override {
        return FormatNumber(this->PositionToValue(position));
    }
    double TextToNormalized(const ZString& text) const override;
    int32_t GetItemCount() const override { return 0; }

    void OnRangeChanged() override;
    T PositionToValue(double position) const override;

protected:
    // The display text of a number: 4 decimals, or through the format.
    ZString FormatNumber(double v) const;
    // The typed text as a number; false when the format's scan rejects it.
    bool ParseTyped(const ZString& text, T& out) const;
    void SetStepsFromRange();
};

extern template class ZFloatingValueT<double>;
extern template class ZFloatingValueT<float>;

class ZDoubleValue : public ZFloatingValueT<double> {
public:
    ZDoubleValue(const ZValueRef<double>& ref, double min = 0.0, double max = 1.0)
        : ZFloatingValueT<double>(ref, min, max) {}
};

class ZFloatValue : public ZFloatingValueT<float> {
public:
    ZFloatValue(const ZValueRef<float>& ref, float min = 0.0f, float max = 1.0f)
        : ZFloatingValueT<float>(ref, min, max) {}
};

class ZStepDoubleValue : public ZDoubleValue {
public:
    ZStepDoubleValue(const ZValueRef<double>& ref, double gridStep = 0.01, double min = 0.0,
                     double max = 1.0);

    // Snaps to the grid, then to the range.
    void Clamp() override;
    // The attributes of every floating value, then "step", the grid.
    void LoadXML(ZXMLItem& element) override;

    double gridStep;
    double gridScale; // 1 / gridStep
};

class ZFineDoubleValue : public ZDoubleValue {
public:
    using ZDoubleValue::ZDoubleValue;

    // 0.00025 of the position per quarter step, whatever the value's steps.
    bool Nudge(int32_t delta) override;
};
