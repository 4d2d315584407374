#pragma once
// The array forms of the settings documents: attributes named by a prefix
// and an index, the older sub-items with a "value" attribute still read.
// Values that are not finite read as absent (the default; 0 for floats).

#include <cstdint>

#include "base/ZString.h"
#include "envelope/ZXMLSerializeContext.h"

// Writes the values that differ from the default by 1e-10 or more.
void SerializeDoubleValues(ZXMLSerializeContext& context, double* values, int32_t count,
                           const ZString& prefix, int32_t firstIndex, double defaultValue);
// The same for integers, written when not the default.
void SerializeStepValues(ZXMLSerializeContext& context, int32_t* values, int32_t count, const ZString& prefix,
                         int32_t firstIndex, int32_t defaultValue);
// Writes every value as a float; a missing one reads as 0.
void SerializeFloatValues(ZXMLSerializeContext& context, float* values, int32_t count, const ZString& prefix,
                          int32_t firstIndex);
