#pragma once
// ZNumericValue: what the integer and floating value types share: the bound
// number, its range, steps, default, display snapping, origin and format,
// the normalised position and the layout attributes.

#include <cstdint>

#include "dsp/ZScaling.h"
#include "io/ZXMLItem.h"
#include "values/ZValue.h"
#include "values/ZValueNumbers.h"

template <class T> class ZNumericValue : public ZParameterValue {
public:
    using Number = T;

    T Get() const { return ref.Get(); }
    // The assignment every setter makes: raise valid, store, clamp; true
    // when the stored number differs from the one before.
    bool Set(T newValue) {
        const T before = *ref.target;
        ref.valid = true;
        if (*ref.target != newValue) *ref.target = newValue;
        Clamp();
        return *ref.target != before;
    }
    // A new range (the steps follow it).
    void SetRange(T newMin, T newMax) {
        min = newMin;
        max = newMax;
        OnRangeChanged();
    }

    bool ResetToDefault() override { return StoreThenClamp(defaultValue); }

    double ValueToPosition(double v) const override {
        const double range = (double)max - (double)min;
        double f = (v - (double)min) / range;
        // An empty range or a NaN lands on 0.
        f = f > 1.0 ? 1.0 : (f >= 0.0 ? f : 0.0);
        return LinearToPosition(f);
    }
    double GetPosition() const override {
        if (max == min) return 0.0;
        return ValueToPosition((double)Get());
    }
    double GetDisplayPosition() const override {
        const double p = GetPosition();
        if (displayCount < 2) return p;
        const double steps = displayCount - 1;
        return zvalue_detail::RoundHalfEven(p * steps) / steps;
    }
    bool SetPosition(double position) override { return StoreThenClamp(PositionToValue(position)); }
    double GetOriginPosition() const override { return LinearToPosition(origin); }

    // Clamps, then derives the steps from the range.
    virtual void OnRangeChanged() = 0;
    virtual T PositionToValue(double position) const = 0;
    // Positions to values in place.
    virtual void PositionsToValuesD(double* values, int32_t count) const {
        PositionsToLinearD(values, count);
        MulAddScalarD(values, values, count, (double)max - (double)min, (double)min);
    }
    virtual void PositionsToValuesF(float* values, int32_t count) const {
        PositionsToLinearF(values, count);
        MulAddScalarF(values, values, count, (float)((double)max - (double)min), (float)min);
    }

    void LoadXML(ZXMLItem& element) override {
        LoadId(element);
        LoadRangeAttributes(element);
        OnRangeChanged();
    }

    ZValueRef<T> ref;
    T min;
    T max;
    T step = T(1);
    T bigStep = T(10);
    T defaultValue;
    int32_t displayCount = 0; // 0, or the positions GetDisplayPosition snaps to
    double origin = 0.0;      // where a control starts its filled part
    ZShortString format;      // empty, or the text's ZFormatter format

protected:
    // Binds the reference; the default is the number found there.
    ZNumericValue(const ZValueRef<T>& given, T newMin, T newMax) : ref(given), min(newMin), max(newMax) {
        defaultValue = ref.Get();
    }

    // Stores and clamps, reporting the change as it stood before the clamp.
    bool StoreThenClamp(T newValue) {
        const T before = *ref.target;
        ref.valid = true;
        if (*ref.target != newValue) *ref.target = newValue;
        const bool changed = *ref.target != before;
        Clamp();
        return changed;
    }

    // "min", "max", "default", "value", "inc", "maxinc" and "format", each
    // when present, in this order.
    void LoadRangeAttributes(ZXMLItem& element) {
        using zvalue_detail::VariantToNumber;
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("min")))
            min = VariantToNumber<T>(a->value);
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("max")))
            max = VariantToNumber<T>(a->value);
        const ZXMLAttribute* def = element.FindAttribute(ZHashedName("default"));
        if (def) {
            defaultValue = VariantToNumber<T>(def->value);
            ref.Set(defaultValue);
            ref.valid = true;
        }
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("value"))) {
            ref.Set(VariantToNumber<T>(a->value));
            ref.valid = true;
            if (!def) defaultValue = ref.Get();
        }
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("inc")))
            step = VariantToNumber<T>(a->value);
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("maxinc")))
            bigStep = VariantToNumber<T>(a->value);
        else if (step > bigStep)
            bigStep = step;
        if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("format")))
            format.Assign(a->value.ToString());
    }
};
