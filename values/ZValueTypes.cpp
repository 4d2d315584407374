/*
 * Maps the type names of layout elements to functions that build the matching value.
 * CreateLayoutValue reads the element's type, FindValueCreator turns that name into a table index,
 * and the creator in that row constructs the value before LoadXML reads the element. Names and
 * creators are tied together by index alone, so the two tables must keep the same order.
 */
#include "values/ZValueTypes.h"

#include "base/ZStringMap.h"
#include "io/ZXMLItem.h"
#include "values/ZEnumValue.h"
#include "values/ZIntegerValue.h"
#include "values/ZUnitValues.h"

namespace {

// Numbers with their initial value and constructor range.
template <class V, auto Initial, auto Min, auto Max>
std::unique_ptr<ZParameterValue> Number(ZXMLItem& element) {
    using T = typename V::Number;
    // The number and limits are template arguments, so each table row gets a plain function
    // without captured state, as the creator pointer requires.
    auto value = std::make_unique<V>(ZValueRef<T>((T)Initial), (T)Min, (T)Max);
    value->LoadXML(element);
    return value;
}

// Types whose constructor knows its own range, with their initial values.
template <class V> constexpr double kInitial = 0.0;
// These specialisations must stand before kTypes, whose rows instantiate Unit. A type without one,
// such as ZFrequencyValue, starts at 0.0.
template <> constexpr double kInitial<ZSignalShapeValue> = 5.0;
template <> constexpr double kInitial<ZLogFrequencyValue> = ZLogFrequencyValue::kLog10Of440;
template <> constexpr double kInitial<ZLinearFrequencyValue> = 1000.0;
template <> constexpr double kInitial<ZVolumeValue> = 1.0;
template <> constexpr double kInitial<ZTimeValue> = 1.0;

template <class V> std::unique_ptr<ZParameterValue> Unit(ZXMLItem& element) {
    auto value = std::make_unique<V>(ZValueRef<double>(kInitial<V>));
    value->LoadXML(element);
    return value;
}

// A fixed list, starting at entry 0 whatever its default.
template <int List> std::unique_ptr<ZParameterValue> Named(ZXMLItem& element) {
    // The List number given in a table row must be the position of the intended list in
    // GetNameLists().
    auto value = std::make_unique<ZNamedEnumValue>(ZValueRef<int32_t>(0), GetNameLists()[List]);
    value->LoadXML(element);
    return value;
}

// A new row needs kValueTypeCount raised and an entry in kTypeNames. Several names may share a
// creator, as "int" and "int32" do.
constexpr ZValueType kTypes[kValueTypeCount] = {
    {"int", Number<ZIntegerValue, 0, 0, 1>},
    {"int32", Number<ZIntegerValue, 0, 0, 1>},
    {"int64", Number<ZInt64Value, 0, 0, 1>},
    {"int16", Number<ZInt16Value, 0, 0, 1>},
    {"float", Number<ZFloatValue, 0, 0, 1>},
    {"double", Number<ZDoubleValue, 0, 0, 1>},
    {"stepdouble", Unit<ZStepDoubleValue>},
    {"percents", Unit<ZPercentValue>},
    {"signalgeneratorshape", Unit<ZSignalShapeValue>},
    {"frequency", Unit<ZFrequencyValue>},
    {"frequencylog", Unit<ZLogFrequencyValue>},
    {"frequencylinear", Unit<ZLinearFrequencyValue>},
    {"volume", Unit<ZVolumeValue>},
    {"panorama", Unit<ZPanoramaValue>},
    {"pitch", Unit<ZPitchValue>},
    {"timems", Unit<ZTimeValue>},
    {"stdicon", Named<0>},
    {"stdbitmap", Named<1>},
    {"stdcursor", Named<2>},
    {"stdfont", Named<3>},
    {"stdcolor", Named<4>},
    {"horizontalobjectlayout", Named<5>},
    {"verticalobjectlayout", Named<6>},
    {"language", Named<7>},
    {"country", Named<8>},
    {"threadpriority", Named<9>},
    {"controltype", Named<10>},
    {"captiontype", Named<11>},
    {"modalvalue", Named<12>},
    {"checkboxstate", Named<13>},
};

// Repeats the names in row order for the lookup table. An entry left out at the end compiles and
// leaves a null name.
const char* const kTypeNames[kValueTypeCount] = {
    kTypes[0].name,  kTypes[1].name,  kTypes[2].name,  kTypes[3].name,  kTypes[4].name,  kTypes[5].name,
    kTypes[6].name,  kTypes[7].name,  kTypes[8].name,  kTypes[9].name,  kTypes[10].name, kTypes[11].name,
    kTypes[12].name, kTypes[13].name, kTypes[14].name, kTypes[15].name, kTypes[16].name, kTypes[17].name,
    kTypes[18].name, kTypes[19].name, kTypes[20].name, kTypes[21].name, kTypes[22].name, kTypes[23].name,
    kTypes[24].name, kTypes[25].name, kTypes[26].name, kTypes[27].name, kTypes[28].name, kTypes[29].name,
};

} // namespace

const ZValueType* GetValueTypes() {
    return kTypes;
}

ZValueCreator FindValueCreator(const ZString& typeName) {
    // Built once, on the first call, from names that live as long as the program.
    static const ZNameLookupTable<kValueTypeCount> table(kTypeNames);
    const int32_t index = table.Find(typeName);
    // A negative index means no match. For example, "double" is found at index 5, whose creator
    // builds a ZDoubleValue starting at 0 with the range 0 to 1.
    return index < 0 ? nullptr : kTypes[index].create;
}

std::unique_ptr<ZParameterValue> CreateLayoutValue(ZXMLItem& element) {
    const ZValueCreator create = FindValueCreator(element.GetAttributeText(ZHashedName("type")));
    return create ? create(element) : nullptr;
}
