#pragma once
// The value types of layouts: a value control's "value" or "maxvalue"
// sub-element names its type in "type"; the creator of that name constructs
// the value with the type's initial value and range and lets it read the
// element. The window subsystem's element registry consults this map.

#include <cstdint>
#include <memory>

#include "base/ZString.h"
#include "values/ZValue.h"

using ZValueCreator = std::unique_ptr<ZParameterValue> (*)(ZXMLItem& element);

struct ZValueType {
    const char* name;
    ZValueCreator create;
};

// The 30 types in registration order ("int" first, "checkboxstate" last).
constexpr int32_t kValueTypeCount = 30;
const ZValueType* GetValueTypes();
// The creator of a type name (A-Z in any case), or null for an unknown name.
ZValueCreator FindValueCreator(const ZString& typeName);
// A new value of the element's "type", loaded from the element; null when
// the type is unknown.
std::unique_ptr<ZParameterValue> CreateLayoutValue(ZXMLItem& element);
