/*
 * Carries out the whole-number values for the three widths: text in and out, steps, and the
 * mapping from a position to a number. Changes by step or nudge go through AddClamped, which adds
 * in 128 bits and lands on the type's limits before Clamp applies the value's own range. A changed
 * range clamps the number and derives the step sizes anew.
 */
#include "values/ZIntegerValue.h"

#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "base/ZFormatter.h"

using namespace zvalue_detail;

template <class T>
ZIntegerValueT<T>::ZIntegerValueT(const ZValueRef<T>& given, T newMin, T newMax)
    : Base(given, newMin, newMax) {
    Clamp();
    SetStepsFromRange();
    // A span of 32 still counts, so a range of 0 to 32 with its 33 numbers is discrete.
    this->discrete = Span() <= 32;
}

template <class T> ZString ZIntegerValueT<T>::ToStoredText() const {
    return ZString::FromSignedInteger(this->Get());
}

template <class T> void ZIntegerValueT<T>::FromStoredText(const ZString& text) {
    this->ref.Set(ParseDecimal<T>(text));
    Clamp();
}

template <class T> void ZIntegerValueT<T>::LoadXML(ZXMLItem& element) {
    Base::LoadXML(element);
    // A layout value is built on 0..1; whether menus offer it follows the
    // range the layout gives.
    this->discrete = Span() <= 32;
}

template <class T> ZString ZIntegerValueT<T>::FormatNumber(T v) const {
    if (!this->format.IsEmpty()) {
        try {
            ZFormatter f{ZString(this->format)};
            f.AppendInteger(v);
            return f.Text();
        } catch (const ZException&) {
            // A broken format shows the plain number.
        }
    }
    return ZString::FromSignedInteger(v);
}

template <class T> bool ZIntegerValueT<T>::ParseTyped(const ZString& text, T& out) const {
    if (this->format.IsEmpty()) {
        out = ParseDecimal<T>(text);
        return true;
    }
    try {
        ZFormatScanner scan(ZString(this->format), text);
        T v = 0;
        if constexpr (sizeof(T) == 8) {
            scan.ReadInt64(v);
        } else if constexpr (sizeof(T) == 4) {
            scan.ReadInt(v);
        } else {
            scan.ReadInt16(v);
        }
        // The scan must have filled exactly one field; a format with none or with several is
        // rejected.
        if (scan.fieldsFound != 1 || scan.nextField != 1) return false;
        out = v;
        return true;
    } catch (const ZException&) {
        return false;
    }
}

template <class T> bool ZIntegerValueT<T>::SetFromText(const ZString& text) {
    T v;
    if (!ParseTyped(text, v)) return false;
    return this->Set(v);
}

template <class T> double ZIntegerValueT<T>::TextToNormalized(const ZString& text) const {
    T v;
    if (!ParseTyped(text, v)) return 0.0;
    return this->ValueToPosition((double)v);
}

template <class T> void ZIntegerValueT<T>::Clamp() {
    ZValueRef<T>& r = this->ref;
    if (r.Get() > this->max) {
        r.Set(this->max);
        r.valid = true;
    }
    if (r.Get() < this->min) {
        r.Set(this->min);
        r.valid = true;
    }
}

template <class T> bool ZIntegerValueT<T>::AddClamped(__int128 amount) {
    const T before = this->Get();
    this->ref.valid = true;
    // The sum saturates first, so for int16 32760 + 100 gives 32767 and does not wrap to a
    // negative number.
    this->ref.Set(SaturateWide<T>((__int128)before + amount));
    Clamp();
    return this->Get() != before;
}

template <class T> bool ZIntegerValueT<T>::Step(int32_t count, int32_t level) {
    // Wide enough for any step shifted by 31 times any count.
    __int128 unit = (__int128)this->step * ((__int128)1 << (level & 31));
    // With step 27 and bigStep 270, level 3 gives 216, and level 4 would give 432 but is held at
    // 270.
    if (unit > this->bigStep) unit = this->bigStep;
    return AddClamped(unit * count);
}

template <class T> bool ZIntegerValueT<T>::Nudge(int32_t delta) {
    const int64_t m = delta < 0 ? -(int64_t)delta : (int64_t)delta;
    // Four units of delta make a step, and a smaller delta still makes one: 10 gives 2, 3 gives 1.
    const int64_t steps = m > 3 ? m / 4 : 1;
    const int64_t sign = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    return AddClamped((__int128)(sign * steps) * this->step);
}

template <class T> int32_t ZIntegerValueT<T>::GetItemCount() const {
    // Both ends count: 0 to 4 has 5 items.
    return SaturateWide<int32_t>(Span() + 1);
}

template <class T> void ZIntegerValueT<T>::SetStepsFromRange() {
    // A range of 0 to 110000 gives 27.5, cut to 27; small ranges fall to the least step, 1.
    const T fromRange = SaturateTruncate<T>((double)Span() * 0.00025);
    this->step = fromRange > 1 ? fromRange : T(1);
    this->bigStep = SaturateWide<T>((__int128)this->step * 10);
}

template <class T> void ZIntegerValueT<T>::OnRangeChanged() {
    Clamp();
    SetStepsFromRange();
}

template <class T> T ZIntegerValueT<T>::PositionToValue(double position) const {
    // Adding 0.5 before the cut rounds to the nearest number: a span of 10 at 0.26 gives 3.1, so
    // 3.
    const double x = (double)Span() * this->PositionToLinear(position) + 0.5;
    if (std::isnan(x)) return this->min;
    // Any offset past 2^100 lies beyond every width's range.
    constexpr double kFar = 1267650600228229401496703205376.0; // 2^100
    // Converting a double too large for 128 bits is undefined, so far values are capped first.
    const __int128 offset =
        x >= kFar ? (__int128)1 << 100 : (x <= -kFar ? -((__int128)1 << 100) : (__int128)x);
    return SaturateWide<T>((__int128)this->min + offset);
}

// The template bodies live here, so each width used elsewhere needs its line.
template class ZIntegerValueT<int16_t>;
template class ZIntegerValueT<int32_t>;
template class ZIntegerValueT<int64_t>;
