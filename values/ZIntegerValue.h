#pragma once
// Whole-number values: ZIntegerValue (32-bit, layout "int" and "int32"),
// ZInt64Value ("int64") and ZInt16Value ("int16"). One template; the widths
// differ only in their fields and the text reads they call.
//
// Steps, nudges and positions are computed in a wider type and land on the
// type's limits, so values near the ends of int32 or int64 never overflow.

#include <cstdint>

#include "values/ZNumericValue.h"

template <class T> class ZIntegerValueT : public ZNumericValue<T> {
public:
    using Base = ZNumericValue<T>;

    ZIntegerValueT(const ZValueRef<T>& ref, T min, T max);

    ZString ToStoredText() const override;
    void FromStoredText(const ZString& text) override;
    bool IsDefault() const override { return this->Get() == this->defaultValue; }

    // The attributes of every numeric value, then `discrete` from the range.
    void LoadXML(ZXMLItem& element) override;
    const ZCharSet* GetInputFilter() const override { return &IntegerCharacters; }
    ZString FormatValue() const override { return FormatNumber(this->Get()); }
    bool SetFromText(const ZString& text) override;
    void Clamp() override;
    bool Step(int32_t count, int32_t level) override;
    bool Nudge(int32_t delta) override;
    ZString NormalizedToText(double position) const override {
        return FormatNumber(this->PositionToValue(position));
    }
    double TextToNormalized(const ZString& text) const override;
    int32_t GetItemCount() const override;

    void OnRangeChanged() override;
    T PositionToValue(double position) const override;

    // max - min without overflow.
    __int128 Span() const { return (__int128)this->max - (__int128)this->min; }

protected:
    ZString FormatNumber(T v) const;
    // The typed text as a number; false when the format's scan rejects it.
    bool ParseTyped(const ZString& text, T& out) const;
    // Adds a wide amount, landing on the type's limits, then clamps.
    bool AddClamped(__int128 amount);
    void SetStepsFromRange();
};

extern template class ZIntegerValueT<int16_t>;
extern template class ZIntegerValueT<int32_t>;
extern template class ZIntegerValueT<int64_t>;

class ZIntegerValue : public ZIntegerValueT<int32_t> {
public:
    using ZIntegerValueT<int32_t>::ZIntegerValueT;
};

class ZInt64Value : public ZIntegerValueT<int64_t> {
public:
    using ZIntegerValueT<int64_t>::ZIntegerValueT;
};

class ZInt16Value : public ZIntegerValueT<int16_t> {
public:
    using ZIntegerValueT<int16_t>::ZIntegerValueT;
};
