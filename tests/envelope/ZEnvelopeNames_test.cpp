/*
 * Pins the parsers that turn a name into its number: a type name gives its place in the list
 * whatever its case, and text that matches no name gives a default instead of an error.
 */
#include <gtest/gtest.h>

#include "base/ZString.h"
#include "envelope/ZEnvelopeNames.h"

namespace {

TEST(EnvelopeNames, ParsersGiveDefaultsForEmptyAndUnknown) {
    const char* types[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
                           "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(ParseControlPointType(ZString::FromNarrow(types[i])), i) << types[i];
        ZString lower = ZString::FromNarrow(types[i]);
        lower.MakeLower();
        EXPECT_EQ(ParseControlPointType(lower), i) << types[i];
    }
    // The default type is 1, "Mode 2", not the first entry, and the prefix "Mode" matches nothing.
    EXPECT_EQ(ParseControlPointType(ZString()), 1);
    EXPECT_EQ(ParseControlPointType(ZString("Mode")), 1);
    EXPECT_EQ(ParseEnvelopeMode(ZString("bells")), 2);
    EXPECT_EQ(ParseEnvelopeMode(ZString("Draw")), 0);
    EXPECT_EQ(ParseEnvelopeMode(ZString()), 0);
    EXPECT_EQ(ParseSmoothingType(ZString("MODE 2")), 1);
    EXPECT_EQ(ParseSmoothingType(ZString("Mode 3")), 0);
    EXPECT_EQ(ParseSmoothingType(ZString()), 0);
}

} // namespace
