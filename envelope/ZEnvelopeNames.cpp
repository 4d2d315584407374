/*
 * Turns the names stored in documents into enumeration numbers, each parser looking the text up in
 * a table built on its first call.
 */
#include "envelope/ZEnvelopeNames.h"

#include "base/ZStringMap.h"

namespace {

// The position is the parsed value, "Free 1" giving 3, so reordering would change what stored
// names mean.
const char* const kControlPointTypes[13] = {"Mode 1",   "Mode 2",    "Mode 3",   "Free 1", "Double 1",
                                            "Double 2", "Smooth 1",  "Smooth 2", "Stairs", "Pulses",
                                            "Saw",      "Triangles", "Sines"};
const char* const kSmoothingTypes[2] = {"Mode 1", "Mode 2"};

template <int N> int32_t Parse(const ZNameLookupTable<N>& table, const ZString& text, int32_t fallback) {
    if (text.IsEmpty()) return fallback;
    int32_t index = table.Find(text);
    return index < 0 ? fallback : index;
}

} // namespace

const char* const EnvelopeModeNames[3] = {"Normal", "Drawing", "Bells"};

int32_t ParseControlPointType(const ZString& text) {
    static const ZNameLookupTable<13> table(kControlPointTypes);
    // The fallback 1 equals the type of a default ZEnvelopePoint.
    return Parse(table, text, 1);
}

int32_t ParseEnvelopeMode(const ZString& text) {
    static const ZNameLookupTable<3> table(EnvelopeModeNames);
    return Parse(table, text, 0);
}

int32_t ParseSmoothingType(const ZString& text) {
    static const ZNameLookupTable<2> table(kSmoothingTypes);
    return Parse(table, text, 0);
}
