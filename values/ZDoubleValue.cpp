/*
 * Keeps floating values inside their range and converts them to and from stored text, typed text
 * and positions. Stored text is written to the reference and then clamped, while typed text passes
 * through ParseTyped and Set. Clamp is virtual, so loading and range changes also snap a
 * ZStepDoubleValue to its grid. step and bigStep follow from the range and drive Step, which is
 * why OnRangeChanged renews them.
 */
#include "values/ZDoubleValue.h"

#include <cmath>

#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "base/ZFormatter.h"

// The negated comparisons also catch NaN: a NaN start value fails the first one and becomes max,
// whereas Clamp turns a NaN into min.
template <class T>
ZFloatingValueT<T>::ZFloatingValueT(const ZValueRef<T>& given, T newMin, T newMax)
    : Base(given, newMin, newMax) {
    ZValueRef<T>& r = this->ref;
    if (!(r.Get() <= this->max)) {
        r.Set(this->max);
        r.valid = true;
    }
    if (!(r.Get() >= this->min)) {
        r.Set(this->min);
        r.valid = true;
    }
    SetStepsFromRange();
    this->discrete = false;
}

template <class T> ZString ZFloatingValueT<T>::ToStoredText() const {
    // Doubles keep 10 significant digits; floats 8 fixed decimals.
    return ZString::FromDouble(this->Get(), sizeof(T) == 8 ? 10 : 8);
}

template <class T> void ZFloatingValueT<T>::FromStoredText(const ZString& text) {
    this->ref.Set((T)text.ToDouble());
    Clamp();
}

template <class T> bool ZFloatingValueT<T>::IsDefault() const {
    return std::fabs((double)this->Get() - (double)this->defaultValue) < 1e-10;
}

template <class T> ZString ZFloatingValueT<T>::FormatNumber(double v) const {
    if (!this->format.IsEmpty()) {
        try {
            ZFormatter f{ZString(this->format)};
            f.AppendDouble(v);
            return f.Text();
        } catch (const ZException&) {
            // A broken format shows the plain number.
        }
    }
    return ZString::FromDouble(v, 4);
}

template <class T> bool ZFloatingValueT<T>::ParseTyped(const ZString& text, T& out) const {
    if (this->format.IsEmpty()) {
        out = (T)text.ToDouble();
        return true;
    }
    try {
        ZFormatScanner scan(ZString(this->format), text);
        T v = 0;
        if constexpr (sizeof(T) == 8)
            scan.ReadDouble(v);
        else
            scan.ReadFloat(v);
        if (scan.fieldsFound != 1 || scan.nextField != 1) return false;
        out = v;
        return true;
    } catch (const ZException&) {
        return false;
    }
}

template <class T> bool ZFloatingValueT<T>::SetFromText(const ZString& text) {
    T v;
    if (!ParseTyped(text, v)) return false;
    return this->Set(v);
}

template <class T> double ZFloatingValueT<T>::TextToNormalized(const ZString& text) const {
    T v;
    if (!ParseTyped(text, v)) return 0.0;
    return this->ValueToPosition(v);
}

template <class T> void ZFloatingValueT<T>::Clamp() {
    ZValueRef<T>& r = this->ref;
    if (r.Get() > this->max) {
        r.Set(this->max);
        r.valid = true;
    }
    // A NaN is not at least min either.
    if (!(r.Get() >= this->min)) {
        r.Set(this->min);
        r.valid = true;
    }
}

// The unit doubles with each level until bigStep caps it. Over a range of 0 to 1 step is 0.00025,
// so level 3 moves 0.002 per count, while level 4 would be 0.004 and is held at 0.0025.
template <class T> bool ZFloatingValueT<T>::Step(int32_t count, int32_t level) {
    T unit = std::ldexp(this->step, level & 31);
    if (unit > this->bigStep) unit = this->bigStep;
    return this->Set(this->Get() + (T)count * unit);
}

template <class T> bool ZFloatingValueT<T>::Nudge(int32_t delta) {
    return this->Set(this->Get() + (T)delta * this->step);
}

template <class T> void ZFloatingValueT<T>::SetStepsFromRange() {
    const T fromRange = (this->max - this->min) * T(0.00025);
    // An empty, reversed or NaN range gives no positive step, so 1 stands in.
    this->step = fromRange > 0 ? fromRange : T(1);
    this->bigStep = 10 * this->step;
}

template <class T> void ZFloatingValueT<T>::OnRangeChanged() {
    Clamp();
    SetStepsFromRange();
}

template <class T> T ZFloatingValueT<T>::PositionToValue(double position) const {
    return (T)((double)this->min +
               ((double)this->max - (double)this->min) * this->PositionToLinear(position));
}

template class ZFloatingValueT<double>;
template class ZFloatingValueT<float>;

// ---------------------------------------------------------------------------

ZStepDoubleValue::ZStepDoubleValue(const ZValueRef<double>& given, double s, double newMin, double newMax)
    : ZDoubleValue(given, newMin, newMax), gridStep(s), gridScale(1.0 / s) {
    step = s;
    bigStep = 10 * s > s ? 10 * s : s;
    // A grid coarser than a hundredth of the range does not set the steps: 0.05 over 0 to 1 gives
    // 0.01 and 0.1.
    if (s > 0.01 * (max - min)) {
        step = 0.01 * (max - min);
        bigStep = 0.1 * (max - min);
    }
}

// Rounds to the nearest multiple of gridStep counted from zero, not from min. The range comes
// last, so an end off the grid stays reachable: with grid 0.25 and max 0.9, 0.95 snaps to 1.0 and
// ends as 0.9.
void ZStepDoubleValue::Clamp() {
    ref.Set(std::floor(ref.Get() * gridScale + 0.5) * gridStep);
    ref.valid = true;
    ZDoubleValue::Clamp();
}

void ZStepDoubleValue::LoadXML(ZXMLItem& element) {
    ZDoubleValue::LoadXML(element);
    const ZXMLAttribute* grid = element.FindAttribute(ZHashedName("step"));
    if (!grid) return;
    const double s = grid->value.ToDouble();
    // A grid of 0 or below, NaN, or too fine or coarse for its scale to be
    // finite would snap every value to NaN.
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(1.0 / s)) return;
    gridStep = s;
    gridScale = 1.0 / s;
}

// ---------------------------------------------------------------------------

bool ZFineDoubleValue::Nudge(int32_t delta) {
    // At 0.00025 each, 4000 units of delta cross the whole travel.
    double p = GetPosition() + delta * 0.00025;
    if (p > 1.0) p = 1.0;
    if (p < 0.0) p = 0.0;
    return SetPosition(p);
}
