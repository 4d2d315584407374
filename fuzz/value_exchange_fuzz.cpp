// Fuzz target: presets and layouts come from other users. The bytes are read
// as an XML element; every value type (the 30 layout types and the others) loads it as its layout element,
// then loads itself from it as a preset, is worked through its operations, saves itself and loads back.
// Nothing may crash or be undefined, and a whole number must come back exactly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "values/ZIntegerValue.h"
#include "values/ZUnitValues.h"
#include "values/ZValueTypes.h"

namespace {

void Exercise(ZParameterValue& v, ZXMLItem& element) {
    v.LoadXML(element);
    v.Exchange({0, &element});
    (void)v.GetText();
    (void)v.GetPosition();
    (void)v.GetDisplayPosition();
    (void)v.NormalizedToText(0.3);
    (void)v.GetItemCount();
    for (const ZXMLAttribute* a = element.GetFirstAttribute(); a; a = a->next) {
        const ZString text = a->value.ToString();
        (void)v.TextToNormalized(text);
        v.SetFromText(text);
    }
    v.Step(7, 40);
    v.Nudge(-9);
    v.SetPosition(0.7);
    v.SetItem(3);
}

template <class V> void RoundTrip(ZXMLItem& element) {
    V v(ZValueRef<typename V::Number>(0), 0, 1);
    Exercise(v, element);
    ZXMLItem saved(ZString("preset"));
    v.Exchange({ZValueExchange::kSave, &saved});
    V back(ZValueRef<typename V::Number>(0), 0, 1);
    back.LoadXML(element);
    back.Exchange({0, &saved});
    if (back.Get() != v.Get()) __builtin_trap();
}

// Every layout type, created from the element as a layout would.
void EveryLayoutType(ZXMLItem& element) {
    for (int32_t i = 0; i < kValueTypeCount; ++i) {
        std::unique_ptr<ZParameterValue> v = GetValueTypes()[i].create(element);
        Exercise(*v, element);
        if (auto* numeric = dynamic_cast<ZNumericValue<double>*>(v.get())) {
            double positions[5] = {0, 0.25, 0.5, 1, -1};
            float floats[5] = {0, 0.25f, 0.5f, 1, 2};
            numeric->PositionsToValuesD(positions, 5);
            numeric->PositionsToValuesF(floats, 5);
        }
        ZXMLItem saved(ZString("preset"));
        v->Exchange({ZValueExchange::kSave, &saved});
        std::unique_ptr<ZParameterValue> back = GetValueTypes()[i].create(element);
        back->Exchange({0, &saved});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZXMLItem element;
    try {
        element.LoadXML(input);
    } catch (const ZException&) {
        return 0;
    }
    RoundTrip<ZIntegerValue>(element);
    RoundTrip<ZInt64Value>(element);
    RoundTrip<ZInt16Value>(element);
    EveryLayoutType(element);
    Exercise(*std::make_unique<ZCurvedTimeValue>(ZValueRef<double>(0.5)), element);
    Exercise(*std::make_unique<ZSquareLawValue>(ZValueRef<double>(2.0), 1, 256), element);
    Exercise(*std::make_unique<ZPhaseValue>(ZValueRef<double>(0.5)), element);
    ZFloatValue f(ZValueRef<float>(0.5f));
    Exercise(f, element);
    return 0;
}
