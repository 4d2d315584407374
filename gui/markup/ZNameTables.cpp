/*
 * Maps names to positions in fixed arrays and, for three of the lists, positions back to names.
 * The order of an array is its numbering, so an entry inserted or moved changes the index of those
 * behind it. The list lookups differ only in array and fallback: each expands the same macro,
 * which hands a function-local static table to Lookup. Blend modes go around this path, since
 * their names are searched by FindBlendMode, but they follow the same fallback rule. The functions
 * that give names index the same arrays directly and check the range first.
 */
#include "gui/markup/ZNameTables.h"

#include <iterator>

#include "base/ZStringMap.h"
#include "graphics/ZImage.h"

namespace {

// The index is four times the vertical row plus the horizontal column: rows are center, top,
// bottom and columns center, left, right. "right,top" is thus 4 * 1 + 2 = 6. The entries at 3 and
// 7 fill the unused fourth column; without them the top and bottom rows would move down and the
// sum would no longer hold.
const char* const kCaptionAlignments[11] = {"center,center", "left,center", "right,center", "yyy",
                                            "center,top",    "left,top",    "right,top",    "xxx",
                                            "center,bottom", "left,bottom", "right,bottom"};

// GetStyleMetricIndex and GetStyleMetricName both number by this order, so a new name at the end
// leaves the existing indexes alone.
const char* const kStyleMetrics[50] = {"XSpaceInZContent",
                                       "YSpaceInZContent",
                                       "XBorderInZContent",
                                       "YBorderInZContent",
                                       "DefLayoutSpace",
                                       "DefGridLayoutSpace",
                                       "ScrollerLayoutSpace",
                                       "LabelSpace",
                                       "DefaultListBoxItemHeight",
                                       "ListBoxItemCheckBoxSize",
                                       "DefaultTreeItemHeight",
                                       "TreeItemCheckBoxSize",
                                       "TabSetLeftSize",
                                       "TabSetRightSize",
                                       "TabSetOverlapSize",
                                       "MenuBarLeftSize",
                                       "MenuBarRightSize",
                                       "MenuBarOverlapSize",
                                       "MaxStdIconSizeX",
                                       "MaxStdIconSizeY",
                                       "MaxStdBitmapSizeX",
                                       "MaxStdBitmapSizeY",
                                       "HSplitterSize",
                                       "VSplitterSize",
                                       "WindowBorderSizeX",
                                       "WindowBorderSizeY",
                                       "NoColor2ForTextAndShapes",
                                       "AutoColorInvertLimit",
                                       "AutoColorInvertPhysical",
                                       "BarMeterLineSize",
                                       "BarMeterAlpha",
                                       "BarMeterBackgroundAlpha",
                                       "BarMeterColorize",
                                       "BarMeterMinLightness",
                                       "SelectorGradient",
                                       "SelectorAlpha",
                                       "ValueButtonAlpha",
                                       "ValueButtonColorize",
                                       "GraphGridAlpha",
                                       "GraphGridSmallAlpha",
                                       "GraphUnitsAlpha",
                                       "PointGraphAlpha",
                                       "PointGraphAxisAlpha",
                                       "UnitAlphaValueButton",
                                       "UnitAlphaSwitcher",
                                       "UnitAlphaTracker",
                                       "UnitAlphaProgressBar",
                                       "UnitColorizeValueButton",
                                       "UnitColorizeSwitcher",
                                       "UnitColorizeTracker"};

const char* const kHarmonicsModes[2] = {"Normal", "Harmonics"};
const char* const kPitchDetectionModes[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};

// The position is a sum of flags: 1 for inverted, 2 for double, 4 for horizontal. "Horizontal
// double inverted" is 4 + 2 + 1 = 7, and the fallback 2 is "Vertical double".
const char* const kGradientTypes[8] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};

const char* const kCornerTypes[11] = {"Normal",
                                      "Round",
                                      "Round exterior",
                                      "Round left line",
                                      "Round right line",
                                      "Round left & right line",
                                      "Round top line",
                                      "Round bottom line",
                                      "Round top & bottom line",
                                      "Triangle",
                                      "Triangle exterior"};

const char* const kInversionModes[4] = {"Not inverted", "Inverted", "By the parent", "Automatic"};

const char* const kCornerTargets[8] = {"corner0", "corner1", "corner2", "corner3",
                                       "left",    "top",     "right",   "bottom"};

// Find reports a miss as a negative index, which is replaced here by the fallback. An empty name
// is answered before the table is searched.
template <int N> int32_t Lookup(const ZNameLookupTable<N>& table, const ZString& name, int32_t fallback) {
    if (name.IsEmpty()) return fallback;
    const int32_t index = table.Find(name);
    return index < 0 ? fallback : index;
}

// One table per list, built on its first lookup.
#define TZ_GUI_LOOKUP(names, name, fallback)                                                                 \
    static const ZNameLookupTable<(int)std::size(names)> table(names);                                       \
    return Lookup(table, name, fallback)

} // namespace

// The macro declares a static and ends in a return, so it has to be the whole body of a function;
// each function thereby owns a separate table. The table's size comes from std::size of the array,
// so a longer list needs no second change here.
int32_t GetCaptionAlignmentIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kCaptionAlignments, name, 0);
}
// The fallback 0 is also the index of "XSpaceInZContent", so a caller cannot tell an unknown name
// from that one by the result.
int32_t GetStyleMetricIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kStyleMetrics, name, 0);
}
int32_t GetHarmonicsModeIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kHarmonicsModes, name, 0);
}
// An unknown name gives the last mode, "Accurate by pitch", the same entry that
// GetPitchDetectionModeName uses for a bad index.
int32_t GetPitchDetectionModeIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kPitchDetectionModes, name, 2);
}
int32_t GetGradientTypeIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kGradientTypes, name, 2);
}
// The fallback is "Round" at index 1, not the first entry "Normal".
int32_t GetCornerTypeIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kCornerTypes, name, 1);
}
int32_t GetInversionModeIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kInversionModes, name, 3);
}
// The only lookup here with a negative fallback, so the result must be checked before it is used
// as an index.
int32_t GetCornerTargetIndex(const ZString& name) {
    TZ_GUI_LOOKUP(kCornerTargets, name, -1);
}

int32_t GetBlendModeIndex(const ZString& name) {
    if (name.IsEmpty()) return kBlendAlphaBlend;
    const int32_t mode = FindBlendMode(name);
    return mode < 0 ? kBlendAlphaBlend : mode;
}

// The bounds 3 and 2 are written out, so they must change together with kPitchDetectionModes.
// Unlike the two functions below it never gives an empty text: index 7 or -1 yields "Accurate by
// pitch".
const char* GetPitchDetectionModeName(int32_t index) {
    return kPitchDetectionModes[index >= 0 && index < 3 ? index : 2];
}

// The lower bound is tested first and the size is cast to a signed type, so -1 gives an empty text
// and is not compared as a huge unsigned number. The result points to a string literal, which
// callers must not free.
const char* GetStyleMetricName(int32_t index) {
    return index >= 0 && index < (int32_t)std::size(kStyleMetrics) ? kStyleMetrics[index] : "";
}

const char* GetCaptionAlignmentName(int32_t index) {
    return index >= 0 && index < (int32_t)std::size(kCaptionAlignments) ? kCaptionAlignments[index] : "";
}
