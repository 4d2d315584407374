/*
 * Checks lookups between markup names and their numeric indices. One table drives the
 * name-to-index getters through a function pointer, covering mixed case, empty and unknown names.
 * A second test goes from index to name and back. The last runs the generic binary search on a
 * small local table that it reads through a callback.
 */
#include "gui/markup/ZNameTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/ZImage.h"

namespace {

// The getters share one signature, so a plain function pointer lets a single loop cover them.
struct Case {
    int32_t (*getter)(const ZString&);
    const char* name;
    int32_t expected;
};

TEST(NameTables, MixedCaseEmptyAndUnknownNames) {
    // What an unmatched name yields depends on the getter: 0 for style metrics, 1 for blend modes,
    // 2 for gradients, -1 for corner targets. A fallback can equal a real index:
    // "xspaceinzcontent" is metric 0, which is also the result for "UnitColorize".
    const Case cases[] = {
        {GetCaptionAlignmentIndex, "LEFT,TOP", 5},
        {GetCaptionAlignmentIndex, "right,Bottom", 10},
        {GetCaptionAlignmentIndex, "", 0},
        {GetCaptionAlignmentIndex, "left,topx", 0},
        {GetCaptionAlignmentIndex, "yyy", 3},
        {GetStyleMetricIndex, "xspaceinzcontent", 0},
        {GetStyleMetricIndex, "UNITCOLORIZETRACKER", 49},
        {GetStyleMetricIndex, "DefGridLayoutSpace", 5},
        {GetStyleMetricIndex, "UnitColorizeTrackerX", 0}, // differs only after any prefix
        {GetStyleMetricIndex, "UnitColorize", 0},
        {GetStyleMetricIndex, "", 0},
        {GetHarmonicsModeIndex, "harmonics", 1},
        {GetHarmonicsModeIndex, "", 0},
        {GetHarmonicsModeIndex, "Harm", 0},
        {GetPitchDetectionModeIndex, "quick", 0},
        {GetPitchDetectionModeIndex, "ACCURATE BY DETECTION", 1},
        {GetPitchDetectionModeIndex, "Accurate by pitch", 2},
        {GetPitchDetectionModeIndex, "", 2},
        {GetPitchDetectionModeIndex, "Accurate", 2},
        {GetBlendModeIndex, "", 1},
        {GetBlendModeIndex, "none", 0},
        {GetBlendModeIndex, "DARKENBYCONTRAST", 26},
        {GetBlendModeIndex, "Copy", 12},
        {GetBlendModeIndex, "CopyX", 1},
        {GetGradientTypeIndex, "horizontal double inverted", 7},
        {GetGradientTypeIndex, "Vertical", 0},
        {GetGradientTypeIndex, "", 2},
        {GetGradientTypeIndex, "Diagonal", 2},
        {GetCornerTypeIndex, "round left & right line", 5},
        {GetCornerTypeIndex, "Triangle exterior", 10},
        {GetCornerTypeIndex, "", 1},
        {GetCornerTypeIndex, "Square", 1},
        {GetInversionModeIndex, "by the parent", 2},
        {GetInversionModeIndex, "", 3},
        {GetInversionModeIndex, "Inverted!", 3},
        {GetCornerTargetIndex, "Corner3", 3},
        {GetCornerTargetIndex, "BOTTOM", 7},
        {GetCornerTargetIndex, "", -1},
        {GetCornerTargetIndex, "corner4", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.getter(ZString::FromNarrow(c.name)), c.expected) << c.name;
}

TEST(NameTables, EveryNameFindsItsOwnIndex) {
    // The round trip also needs distinct names: if two entries shared one, the lookup would return
    // the same index for both and one of them would fail.
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(GetStyleMetricIndex(ZString::FromNarrow(GetStyleMetricName(i))), i);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(GetCaptionAlignmentIndex(ZString::FromNarrow(GetCaptionAlignmentName(i))), i);
    for (int32_t i = 0; i < kBlendModeCount; ++i)
        EXPECT_EQ(GetBlendModeIndex(GetBlendModeName(i)), i);
    EXPECT_EQ(FindBlendMode(ZString("bogus")), -1); // the plain lookup keeps its -1
}

TEST(SortedNames, BinarySearchIgnoresCase) {
    // Binary search needs the names in ascending order, so a new one must go in its sorted place,
    // which shifts the indices expected below.
    std::vector<ZString> table;
    for (const char* n : {"button", "control", "display", "knob", "listbox", "panel", "tracker", "value"})
        table.push_back(ZString::FromNarrow(n));
    auto name = [&](int32_t i) -> const ZString& { return table[(size_t)i]; };
    // The upper bound is inclusive: 7 for eight names.
    const int32_t last = (int32_t)table.size() - 1;
    EXPECT_EQ(FindSortedName(0, last, name, ZString("LISTBOX")), 4);
    EXPECT_EQ(FindSortedName(0, last, name, ZString("button")), 0);
    EXPECT_EQ(FindSortedName(0, last, name, ZString("Value")), 7);
    // A prefix of "listbox" is no match.
    EXPECT_EQ(FindSortedName(0, last, name, ZString("list")), -1);
    EXPECT_EQ(FindSortedName(3, 3, name, ZString("knob")), 3);
    // First above last is an empty range, so "knob" is not found although it sits at index 3.
    EXPECT_EQ(FindSortedName(3, 2, name, ZString("knob")), -1);
}

} // namespace
